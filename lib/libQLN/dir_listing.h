// Directory listings made in-process: the entries of a directory whose
// names match a pattern, sorted bytewise, written one a line to a listing
// file. This stands for the command interpreter's listing command, which
// the programs used to run; see docs/directory-listing.md.
#ifndef QLN_DIR_LISTING_H
#define QLN_DIR_LISTING_H

// What a listing file holds per line.
enum listing_form {
    LISTING_NAMES = 0, // the bare entry name
    LISTING_PATHS = 1  // directory "/" name, as "ls dir/pattern" prints it
};

// 1 when text holds only characters of a path or of a name pattern with
// the wildcards * and ? (letters, digits, bytes above 127, "/._-+,:@=*?");
// 0 when it holds anything a command interpreter would act on.
int interpreter_inert(const char *text);

// The pattern the listing applies: "*.*" and "" mean every entry ("*").
const char *listing_pattern(const char *pattern);

// Writes the entries of dir (the current directory when empty) that match
// pattern (fnmatch; a leading "." must be matched explicitly; "." and ".."
// never) to listing_path, one a line, sorted bytewise; the file is replaced.
// Returns the number of lines written; 0, after a message, when dir cannot
// be read (the file is then empty); -1 when listing_path cannot be written.
int write_dir_listing(const char *dir, const char *pattern, const char *listing_path,
                      listing_form form);

#endif
