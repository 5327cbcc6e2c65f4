/*
 * Owns a zero-filled table of KORMA_MAX_FILES rows of QLN_PATH characters, allocated by the
 * constructor and freed by the destructor. The listing methods hand this table to the library
 * routines that fill it, and the remaining methods only forward to the library's path routines.
 */
#include "CDirList.h"

#include "libQLN.h"

CDirList::CDirList() : names(new char[KORMA_MAX_FILES][QLN_PATH]())
{
}

CDirList::~CDirList()
{
    delete[] names;
}

int CDirList::list_dir_unix3(const char *dir, const char *select)
{
    return ::list_dir_unix3(KORMA_MAX_FILES, dir, select, names);
}

int CDirList::list_entries(const std::vector<std::string> &entries, const char *dir,
                           const char *select)
{
    return ::list_dir_entries(KORMA_MAX_FILES, dir, entries, select, names);
}

int CDirList::my_mkdir(const char *path)
{
    return make_dir(path);
}

int CDirList::get_name(const char *s)
{
    return ::get_name(s);
}

void CDirList::get_path(char *dst, const char *path)
{
    ::get_path(dst, path);
}
