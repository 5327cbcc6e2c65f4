#include "stale_sweep.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <tuple>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dir_locks.h"
#include "stop_cleanup.h"

namespace {

bool name_matches(const std::string &name, const stale_entries &w)
{
    return name.compare(0, w.prefix.size(), w.prefix) == 0 && name.size() >= w.prefix.size() + 6
           && registered_name(name, name.size() - 6);
}

// The names of the directory open at fd that pass keep, read now through
// a descriptor of their own.
std::vector<std::string> read_names(int fd, const std::function<bool(const char *)> &keep)
{
    std::vector<std::string> names;
    const int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = own >= 0 ? fdopendir(own) : nullptr;
    if (d == nullptr) {
        if (own >= 0)
            close(own);
        return names;
    }
    while (const dirent *e = readdir(d))
        if (keep(e->d_name))
            names.push_back(e->d_name);
    closedir(d);
    // In name order, whatever the directory's: what a sweep says comes in
    // the same order on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Hidden names of each directory (by its name, device and inode)
// remembered, read once per run.
using dir_key = std::tuple<std::string, dev_t, ino_t>;
std::map<dir_key, std::vector<std::string>> &remembered()
{
    static std::map<dir_key, std::vector<std::string>> names;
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

// Removes the entry name of the directory at dirfd, open at fd and found
// as st, when its name still stands for it.
void remove_entry(int dirfd, const std::string &name, int fd, const struct stat &st,
                  const stale_entries &w)
{
    struct stat now;
    if (fstatat(dirfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !same_entry(st, now))
        return;
    if (w.directories)
        remove_tree_at(dirfd, name.c_str(), fd);
    else
        unlinkat(dirfd, name.c_str(), 0);
}

// Removes the entry when no live run holds it; true when removed.
bool remove_if_stale(int dirfd, const std::string &name, const stale_entries &w,
                     const std::function<bool(int, const std::string &)> &inspect)
{
    // Non-blocking: a FIFO planted under such a name is opened and refused,
    // never waited on.
    const int fd = openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                                                   | (w.directories ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st, now;
    if (fstat(fd, &st) == 0 && right_kind(st, w)
        && (w.locks != nullptr || flock(fd, LOCK_EX | LOCK_NB) == 0)
        && fstatat(dirfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_entry(st, now)
        && (!inspect || inspect(dirfd, name))) {
        remove_entry(dirfd, name, fd, st, w);
        removed = fstatat(dirfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0;
    }
    close(fd);
    return removed;
}

} // namespace

std::vector<std::string>
sweep_stale(const stale_entries &what,
            const std::function<bool(int dirfd, const std::string &name)> &inspect)
{
    std::vector<std::string> removed;
    const int fd = what.dirfd >= 0
                       ? what.dirfd
                       : open(what.dir.empty() ? "." : what.dir.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat dir_st;
    if (fd < 0 || fstat(fd, &dir_st) != 0 || (what.locks != nullptr && !what.locks->holds(dir_st))) {
        if (fd >= 0 && fd != what.dirfd)
            close(fd);
        return removed;
    }
    const auto matches = [&](const char *name) { return name_matches(name, what); };
    std::vector<std::string> *kept = nullptr;
    std::vector<std::string> found;
    if (what.remember_listing && !what.prefix.empty() && what.prefix[0] == '.') {
        const dir_key key(what.dir, dir_st.st_dev, dir_st.st_ino);
        auto it = remembered().find(key);
        if (it == remembered().end())
            it = remembered()
                     .emplace(key, read_names(fd, [](const char *n) {
                                  return n[0] == '.' && strcmp(n, ".") != 0 && strcmp(n, "..") != 0;
                              }))
                     .first;
        kept = &it->second;
        for (const std::string &n : *kept)
            if (matches(n.c_str()))
                found.push_back(n);
    } else {
        found = read_names(fd, matches);
    }
    for (const std::string &name : found) {
        if (!remove_if_stale(fd, name, what, inspect))
            continue;
        removed.push_back(name);
        if (kept != nullptr)
            kept->erase(std::find(kept->begin(), kept->end(), name));
    }
    if (fd != what.dirfd)
        close(fd);
    return removed;
}
