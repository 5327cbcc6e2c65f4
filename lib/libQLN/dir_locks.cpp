#include "dir_locks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_start.h"

namespace {

struct held_dir {
    dev_t dev;
    ino_t ino;
    int fd;
    const char *path;
};

} // namespace

void dir_locks::take(const char *const dirs[], int n)
{
    release();
    std::vector<held_dir> found;
    for (int i = 0; i < n; i++) {
        const int fd = open(dirs[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0)
            continue;
        if (fstat(fd, &st) != 0) {
            close(fd);
            continue;
        }
        // A second descriptor of a directory already held would wait on
        // the first: each directory is locked once.
        const bool seen = std::any_of(found.begin(), found.end(), [&](const held_dir &d) {
            return d.dev == st.st_dev && d.ino == st.st_ino;
        });
        if (seen) {
            close(fd);
            continue;
        }
        found.push_back({st.st_dev, st.st_ino, fd, dirs[i]});
    }
    std::sort(found.begin(), found.end(), [](const held_dir &a, const held_dir &b) {
        return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino;
    });
    for (const held_dir &d : found) {
        fds_.push_back(d.fd);
        // A file system without locks leaves the directory unlocked.
        if (flock(d.fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
            continue;
        printf(" waiting for another run using %s\n", d.path);
        flush_standard_output();
        while (flock(d.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

void dir_locks::release()
{
    for (int fd : fds_)
        close(fd);
    fds_.clear();
}
