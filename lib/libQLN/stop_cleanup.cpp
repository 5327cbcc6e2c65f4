#include "stop_cleanup.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "path_names.h"

namespace {

// A fixed table, so that a signal handler reads it without allocating: a
// slot is filled first and marked used last.
const int kSlots = 64;

struct slot {
    volatile sig_atomic_t used;
    bool is_dir;
    char path[2 * QLN_PATH];
};

slot slots[kSlots];
volatile pid_t child_pid = 0;

// The entries of the directory open at fd, read with the system call
// itself (no allocation), removed; a sub-directory is emptied first while
// depth allows.
void empty_dir_at(int fd, int depth)
{
    alignas(8) char buf[2048];
    for (int pass = 0; pass < 64; pass++) {
        bool removed = false;
        lseek(fd, 0, SEEK_SET);
        long n;
        while ((n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
            for (long off = 0; off < n;) {
                // struct linux_dirent64: ino 8, off 8, reclen 2, type 1, name
                unsigned short reclen;
                memcpy(&reclen, buf + off + 16, sizeof reclen);
                const char *name = buf + off + 19;
                off += reclen;
                if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
                    continue;
                if (unlinkat(fd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (depth <= 0)
                    continue;
                const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    continue;
                empty_dir_at(sub, depth - 1);
                close(sub);
                if (unlinkat(fd, name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
        }
        if (!removed)
            return;
    }
}

void remove_slot(slot &s)
{
    if (s.is_dir)
        remove_tree(s.path);
    else
        unlink(s.path);
}

void remove_registered()
{
    for (slot &s : slots)
        if (s.used) {
            remove_slot(s);
            s.used = 0;
        }
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void on_stop(int sig)
{
    const int saved = errno;
    if (child_pid > 0)
        kill(child_pid, sig);
    errno = saved;
    stop_by_signal(sig);
}

} // namespace

void remove_tree(const char *path)
{
    if (unlink(path) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    empty_dir_at(fd, 2);
    close(fd);
    rmdir(path);
}

void stop_cleanup_install()
{
    for (int sig : kStopSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_stop;
        sigemptyset(&sa.sa_mask);
        for (int other : kStopSignals)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
    static bool at_exit = false;
    if (!at_exit) {
        at_exit = true;
        atexit(remove_registered);
    }
}

int stop_cleanup_add(const char *path, bool is_dir)
{
    if (strlen(path) >= sizeof slots[0].path)
        return -1;
    for (int i = 0; i < kSlots; i++) {
        if (slots[i].used)
            continue;
        slots[i].is_dir = is_dir;
        strcpy(slots[i].path, path);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void stop_cleanup_release(int handle)
{
    if (handle >= 0 && handle < kSlots)
        slots[handle].used = 0;
}

void stop_cleanup_run()
{
    remove_registered();
}

void stop_cleanup_child(pid_t pid)
{
    child_pid = pid;
}

void stop_by_signal(int sig)
{
    remove_registered();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // A signal whose default action does not end the process.
    _exit(128 + sig);
}
