// Directory listings made in-process: the entries of a directory whose
// names match a pattern, sorted bytewise, written one a line to a listing
// file, in place of a listing command of the command interpreter; see
// docs/directory-listing.md.
#ifndef QLN_DIR_LISTING_H
#define QLN_DIR_LISTING_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What a listing file holds per line.
enum listing_form {
    LISTING_NAMES = 0, // the bare entry name
    LISTING_PATHS = 1  // directory "/" name, as "ls dir/pattern" prints it
};

// 1 when text holds only characters of a path or of a name pattern with
// the wildcards * and ? (letters, digits, bytes above 127, "/._-+,:@=*?");
// 0 when it holds anything a command interpreter would act on.
int interpreter_inert(const char *text);

// 1 when dir, pattern and listing_path are all interpreter_inert; 0, after
// " listing refused: ..." naming the first that is not, otherwise.
int listing_values_inert(const char *dir, const char *pattern, const char *listing_path);

// Writes dir_entries(dir, pattern, form) one a line to a new file of this
// run's own beside listing_path (result_file: its private name, mode 0600,
// registered for removal from the start), hands the stream, back at its
// start, to read, then renames the file to listing_path: a link planted at
// that name is replaced, never followed, and two runs never read each
// other's list. When the name cannot be replaced (another user's file in a
// shared /tmp, a directory), the run's own file stands in for it until the
// run ends, and " <listing_path> cannot be replaced (<reason>): the listing
// is in <own file>" says where.
// Returns read's count (a missing dir lists nothing); with nothing left
// behind, -1 and errno set when the file cannot be made or read back (or
// read returns -1), kListingReported when an existing dir cannot be read
// (no descriptor left) or the file cannot be written, after a message
// saying so (" pb to open directory ...", " pb to write <listing>: ...").
const int kListingReported = -2;
int listing_through_file(const char *listing_path, const char *dir, const char *pattern,
                         listing_form form, const std::function<int(FILE *)> &read);

// The pattern the listing applies: "*.*" and "" mean every entry ("*").
const char *listing_pattern(const char *pattern);

// 1 when name matches pattern as the listings match (listing_pattern, then
// fnmatch with a leading "." to be matched explicitly).
int listing_match(const char *pattern, const char *name);

// 1 when the entry name of dir may be listed as a file to read: a name
// without white space or control characters (the listing file is read
// back a word a line) naming a regular file (or a link to one). 0, after
// one message naming it (none when report is 0), otherwise. An entry
// that has gone counts as listable: opening it reports it.
int listable_entry(const char *dir, const char *name, int report = 1);

// 1 when name, an entry of dir, is the listing file at listing_path (null:
// none) or a fresh one made for it (a run's private name beside it, see
// result_file.h, or the name, a dot and six characters) and dir is the
// listing file's own directory: a listing never lists itself, nor another
// run's listing in the making.
int own_listing_entry(const char *dir, const char *name, const char *listing_path);

// The entries of dir ("" = ".") matching pattern and listable (see
// listable_entry), the listing's own files left out (own_listing_entry),
// sorted bytewise, in the form given; with a null pattern, every entry but
// "." and "..", unchecked. Empty, after " pb to open directory <dir>:
// <reason>", when dir cannot be read (with no descriptor left, say): the
// reason's errno then in *error when error is given, 0 there otherwise.
std::vector<std::string> dir_entries(const char *dir, const char *pattern, listing_form form,
                                     const char *listing_path = nullptr, int *error = nullptr);

// Number of the entries that dir_entries(dir, pattern, ..., listing_path)
// gives, counted without a message: how many a listing would hold with no
// cap on its rows.
int count_listable(const char *dir, const char *pattern, const char *listing_path);

// Number of the files of dir matching pattern that a listing of `listed`
// names, its table `max` rows long, left out (counted as count_listable
// counts): 0 unless the table is full.
int listing_left_out(int listed, int max, const char *dir, const char *pattern,
                     const char *listing_path);

// The line that tells a user how many files a full table left out:
// " <left> files <pattern> in <dir> are left out: at most <max> are <verb>\n";
// "" when left is 0.
std::string left_out_message(int left, const char *pattern, const char *dir, int max,
                             const char *verb);

// 1 when dir is a directory that can be listed; 0 after
// " pb: <what> <dir> does not exist" (or "is not a directory", "cannot be
// listed (<reason>)"), so that a mistyped input directory is never taken
// for an empty one.
int input_directory_usable(const char *what, const char *dir);

// input_directory_usable, or the end of the run (status -1) after its
// message: for a program that has nothing to do without its input.
void require_input_directory(const char *what, const char *dir);

#endif
