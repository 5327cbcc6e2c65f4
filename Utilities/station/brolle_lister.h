// brolle's lister: the full paths of the files of a directory matching a
// pattern, through the listing file "wkx_lst_dir.txt" in $QLN_TMP ("/tmp"
// when QLN_TMP is unset or empty), into rows of BROLLE_PATH characters.
#ifndef BROLLE_LISTER_H
#define BROLLE_LISTER_H

// Width of a path row and of brolle's directory buffers, and the most
// files one run converts.
enum { BROLLE_PATH = 160, BROLLE_MAX_FILES = 3000 };

// Lists the regular files of directory whose names match pattern (see
// dir_listing.h) as "directory/name" into names[0..max), printing an
// equivalent "ls" command line and every path stored; a path of
// BROLLE_PATH characters or more is skipped with a message. The listing
// file is written fresh and renamed into place, never through a link.
// Returns the count; -1, after a message, when directory, pattern or the
// listing path holds a character a command interpreter would act on.
// Exits -1 after " pb to open <path>: <reason>\n" and a key when the listing file
// cannot be written.
int list_dir_unix(int max, const char *directory, char names[][BROLLE_PATH], const char *pattern);

#endif
