// Name table of a directory listing (500 rows of 260 characters) with the
// path routines that go with it.
#ifndef KORMA_CDIRLIST_H
#define KORMA_CDIRLIST_H

#include <string>
#include <vector>

#include "korma_records.h"

class CDirList {
public:
    CDirList();
    ~CDirList();
    CDirList(const CDirList &) = delete;
    CDirList &operator=(const CDirList &) = delete;

    // Lists the entries of dir that match the pattern select into the
    // table (at most 500). Returns the number of names stored.
    int list_dir_unix3(const char *dir, const char *select);

    // The same on `entries`, the names of dir read once before: no new
    // listing of the directory.
    int list_entries(const std::vector<std::string> &entries, const char *dir,
                     const char *select);

    // Creates the directory path (one level, mode 0777 under the umask)
    // when it is missing. Returns 1 when path is a directory afterwards (an
    // existing one keeps its permissions), 0 otherwise (a missing parent).
    int my_mkdir(const char *path);

    // The library's path routines (path_names.h): the index of the first
    // character after the last "/" of s (0 without one), and the text of
    // path up to and including its last "/" into dst (strlen(path) + 1
    // bytes; empty without one).
    int get_name(const char *s);
    void get_path(char *dst, const char *path);

    // The zero-filled table: one terminated name per row.
    char (*names)[QLN_PATH];
};

#endif
