// File names and paths. "/" is the only separator: a backslash is part of a
// file name.
#ifndef QLN_PATH_NAMES_H
#define QLN_PATH_NAMES_H

#include <cstddef>
#include <string>

// Width of every path buffer and of a row of a name table: a path or name of
// at most 259 characters and its terminator.
enum { QLN_PATH = 260 };

// Index of the first character after the last "/" of s; 0 when s has none.
int get_name(const char *s);

// Writes into dst the text of path after its last "/" (all of path when it
// has none); dst must hold strlen(path) + 1 characters.
void get_file_name(const char *path, char *dst);

// Writes into dst the text of path up to and including its last "/" (empty
// when it has none); dst must hold strlen(path) + 1 characters.
void get_path(char *dst, const char *path);

// Creates the directory path (one level, mode 0777 less the umask).
// Returns 1 whatever happens: an existing directory or a failure is silent.
int my_mkdir(const char *path);

// dir + "/" + name, the one way paths are joined.
std::string join_path(const std::string &dir, const std::string &name);

// join_path into dst of `size` bytes. Returns 1, or 0 with dst empty when
// the joined path does not fit (a shortened path would name another file).
int join_path(char *dst, size_t size, const char *dir, const char *name);

#endif
