/*
 * Splits a path at its last "/" and joins two parts with one. get_name finds the split index, and
 * get_file_name and get_path copy out the text on each side of it. The bounded join_path builds
 * the joined string and copies it only when it fits whole.
 */
#include "path_names.h"

#include <cstring>
#include <sys/stat.h>

int get_name(const char *s)
{
    for (int i = static_cast<int>(strlen(s)) - 1; i >= 0; i--)
        if (s[i] == '/')
            return i + 1;
    return 0;
}

void get_file_name(const char *path, char *dst)
{
    const char *name = path + get_name(path);
    // memmove, not memcpy, so dst may overlap path, even be path itself, and the name then moves
    // to its start.
    memmove(dst, name, strlen(name) + 1);
}

void get_path(char *dst, const char *path)
{
    const size_t n = static_cast<size_t>(get_name(path));
    memmove(dst, path, n);
    dst[n] = '\0';
}

int my_mkdir(const char *path)
{
    mkdir(path, 0777);
    return 1;
}

std::string join_path(const std::string &dir, const std::string &name)
{
    return dir + "/" + name;
}

int join_path(char *dst, size_t size, const char *dir, const char *name)
{
    if (size == 0)
        return 0;
    const std::string joined = join_path(std::string(dir), std::string(name));
    // An equal length leaves no byte for the terminator: "/data" and "x.sac" make 11 characters,
    // which fit in 12 bytes but not in 11.
    if (joined.size() >= size) {
        dst[0] = '\0';
        return 0;
    }
    memcpy(dst, joined.c_str(), joined.size() + 1);
    return 1;
}
