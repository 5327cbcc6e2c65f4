// The library's directory lister: the names of the entries of a directory
// that match a pattern, through the listing file "wkx_lst_dir.txt" (in the
// directory named by TMP, else the working directory), into a caller's
// table of 260-character rows (QLN_PATH). The listing file is written
// fresh under a name of its own, then renamed into place.
#ifndef QLN_LISTER_H
#define QLN_LISTER_H

#include <string>
#include <vector>

#include "path_names.h"


// Lists the entries of dir matching select ("*.*": all) into names[0..max).
// Only regular files with names free of white space and control
// characters are listed (see listable_entry), never the listing file
// itself. Returns the count; -1, after
// a message, when dir, select or the listing path holds characters an
// interpreter would act on; exits -1 when the listing file fails.
int list_dir_unix3(int max, const char *dir, const char *select, char names[][QLN_PATH]);

// 1 when list_dir_unix3 would list dir with select; 0, after the message
// it would print, when it would refuse them (its -1).
int listing_allowed(const char *dir, const char *select);

// list_dir_unix3 on `entries`, the names of dir read once before
// (dir_entries of dir, every entry): the same names and console lines,
// without reading the directory again or writing the listing file.
int list_dir_entries(int max, const char *dir, const std::vector<std::string> &entries,
                     const char *select, char names[][QLN_PATH]);

// The path of the listing file list_dir_unix3 writes: "$TMP/wkx_lst_dir.txt",
// or "wkx_lst_dir.txt" in the working directory when TMP is unset or empty.
std::string lister_listing_path();

// Number of the files of dir matching select that a listing of `listed`
// names, its table `max` rows long, left out: 0 unless the table is full.
int list_dir_left_out(int listed, int max, const char *dir, const char *select);

// Reads listing_path word by word into names[0..max) (the text after each
// word's last "/"; too long: skipped) until a word under 2 characters.
// Returns the count, or -1 when the file cannot be opened or is no regular
// file.
int read_listing_names(const char *listing_path, int max, char names[][QLN_PATH]);

#endif
