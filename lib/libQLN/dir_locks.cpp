/*
 * Opens each named directory, drops repeats by device and inode, sorts the rest by that identity
 * and takes an exclusive flock on each in that order, waiting when another run holds one.
 * Descriptors stay open in fds_ until release, since closing one gives up its lock. held_ records
 * only the identities actually locked, and holds() looks them up through stat.
 */
#include "dir_locks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_start.h"
#include "text_fields.h"

namespace {

// path points into the caller's dirs array and is used only for messages during take.
struct opened_dir {
    dev_t dev;
    ino_t ino;
    int fd;
    const char *path;
};

} // namespace

bool dir_locks::take(const char *const dirs[], int n)
{
    // Locks from an earlier take are dropped before new ones are sought.
    release();
    std::vector<opened_dir> found;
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
        const bool seen = std::any_of(found.begin(), found.end(), [&](const opened_dir &d) {
            return d.dev == st.st_dev && d.ino == st.st_ino;
        });
        if (seen) {
            close(fd);
            continue;
        }
        // "." and its own absolute path, say, open the same directory; only the first is kept.
        found.push_back({st.st_dev, st.st_ino, fd, dirs[i]});
    }
    // Every run locks shared directories in this one order, so no two runs wait on each other in a
    // circle.
    std::sort(found.begin(), found.end(), [](const opened_dir &a, const opened_dir &b) {
        return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino;
    });
    bool all = true;
    for (const opened_dir &d : found) {
        // The descriptor is kept even when the lock fails; release closes it.
        fds_.push_back(d.fd);
        // The non-blocking try comes first, so the waiting message appears only when another run
        // really holds the lock.
        int r = flock(d.fd, LOCK_EX | LOCK_NB);
        if (r != 0 && errno == EWOULDBLOCK) {
            printf(" waiting for another run using %s\n", printable_text(d.path).c_str());
            // Flushed so the message is seen before the run blocks.
            flush_standard_output();
            // The wait is restarted whenever a signal interrupts it.
            while ((r = flock(d.fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        if (r == 0) {
            held_.push_back({d.dev, d.ino});
            continue;
        }
        all = false;
        printf(" no lock on %s (%s): runs using it at the same time are not kept apart\n",
               printable_text(d.path).c_str(), strerror(errno));
    }
    return all;
}

void dir_locks::release()
{
    for (int fd : fds_)
        close(fd);
    fds_.clear();
    held_.clear();
}

bool dir_locks::holds(const char *dir) const
{
    struct stat st;
    return stat(dir[0] != '\0' ? dir : ".", &st) == 0 && holds(st);
}

bool dir_locks::holds(const struct stat &st) const
{
    return std::any_of(held_.begin(), held_.end(),
                       [&](const held &h) { return h.dev == st.st_dev && h.ino == st.st_ino; });
}
