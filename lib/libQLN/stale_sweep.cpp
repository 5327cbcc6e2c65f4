#include "stale_sweep.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dir_locks.h"
#include "path_names.h"
#include "stop_cleanup.h"

namespace {

bool ascii_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool name_matches(const std::string &name, const stale_entries &w)
{
    if (name.compare(0, w.prefix.size(), w.prefix) != 0 || name.size() <= w.prefix.size())
        return false;
    if (w.suffix < 0)
        return true;
    if (name.size() != w.prefix.size() + static_cast<size_t>(w.suffix))
        return false;
    for (size_t i = w.prefix.size(); i < name.size(); i++)
        if (!ascii_alnum(name[i]))
            return false;
    return true;
}

// The names of dir that pass keep, read now.
std::vector<std::string> read_names(const std::string &dir,
                                    const std::function<bool(const char *)> &keep)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return names;
    while (const dirent *e = readdir(d))
        if (keep(e->d_name))
            names.push_back(e->d_name);
    closedir(d);
    // In name order, whatever the directory's: what a sweep says comes in
    // the same order on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Hidden names of each directory remembered, read once per run.
std::map<std::string, std::vector<std::string>> &remembered()
{
    static std::map<std::string, std::vector<std::string>> names;
    return names;
}

bool right_kind(const struct stat &st, const stale_entries &w)
{
    return (w.directories ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && st.st_uid == geteuid();
}

bool same_entry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void remove_entry(const std::string &path, const stale_entries &w)
{
    if (w.directories)
        remove_tree(path.c_str());
    else
        unlink(path.c_str());
}

// Removes the entry at path when no live run holds it; true when removed.
bool remove_if_stale(const std::string &path, const stale_entries &w,
                     const std::function<bool(const std::string &)> &inspect)
{
    struct stat st;
    if (w.locks != nullptr) {
        if (lstat(path.c_str(), &st) != 0 || !right_kind(st, w)
            || (inspect && !inspect(path)))
            return false;
        remove_entry(path, w);
        return true;
    }
    // Non-blocking: a FIFO planted under such a name is opened and refused,
    // never waited on.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                                          | (w.directories ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat now;
    if (fstat(fd, &st) == 0 && right_kind(st, w) && flock(fd, LOCK_EX | LOCK_NB) == 0
        && lstat(path.c_str(), &now) == 0 && same_entry(st, now) && (!inspect || inspect(path))) {
        remove_entry(path, w);
        removed = true;
    }
    close(fd);
    return removed;
}

} // namespace

std::vector<std::string> sweep_stale(const stale_entries &what,
                                     const std::function<bool(const std::string &path)> &inspect)
{
    std::vector<std::string> removed;
    const std::string where = what.dir.empty() ? "." : what.dir;
    if (what.locks != nullptr && !what.locks->holds(where.c_str()))
        return removed;
    const auto matches = [&](const char *name) { return name_matches(name, what); };
    std::vector<std::string> *kept = nullptr;
    std::vector<std::string> found;
    if (what.remember_listing && !what.prefix.empty() && what.prefix[0] == '.') {
        auto it = remembered().find(where);
        if (it == remembered().end())
            it = remembered()
                     .emplace(where, read_names(where, [](const char *n) {
                                  return n[0] == '.' && strcmp(n, ".") != 0 && strcmp(n, "..") != 0;
                              }))
                     .first;
        kept = &it->second;
        for (const std::string &n : *kept)
            if (matches(n.c_str()))
                found.push_back(n);
    } else {
        found = read_names(where, matches);
    }
    for (const std::string &name : found) {
        if (!remove_if_stale(join_path(where, name), what, inspect))
            continue;
        removed.push_back(name);
        if (kept != nullptr)
            for (size_t i = 0; i < kept->size(); i++)
                if ((*kept)[i] == name) {
                    kept->erase(kept->begin() + static_cast<long>(i));
                    break;
                }
    }
    return removed;
}
