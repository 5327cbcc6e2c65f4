#include "stop_cleanup.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A fixed table, so that a signal handler reads it without allocating: a
// slot is filled first and marked used last. A path the system can open
// fits a slot.
const int kSlots = 64;

struct slot {
    volatile sig_atomic_t used;
    bool is_dir;
    char path[PATH_MAX];
};

slot slots[kSlots];
volatile pid_t child_group = 0;
volatile sig_atomic_t deferred = 0;
// Closed before the removal, so that it has a descriptor to work with.
int reserve_fd = -1;

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

sigset_t stop_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kStopSignals)
        sigaddset(&set, sig);
    return set;
}

// Removes the entries of the directory at path (a buffer of PATH_MAX
// bytes holding len of them), emptying a sub-directory first while depth
// allows. One descriptor at a time: a sub-directory is emptied after the
// directory's own descriptor is closed, and the directory is read again.
void empty_dir(char *path, size_t len, int depth)
{
    for (int pass = 0; pass < 64; pass++) {
        const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        bool removed = false;
        char sub[NAME_MAX + 1] = "";
        alignas(8) char buf[2048];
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
                if (unlinkat(fd, name, 0) == 0 || unlinkat(fd, name, AT_REMOVEDIR) == 0)
                    removed = true;
                else if (depth > 0 && sub[0] == '\0' && strlen(name) < sizeof sub)
                    strcpy(sub, name);
            }
        }
        close(fd);
        if (sub[0] != '\0' && len + 1 + strlen(sub) < PATH_MAX) {
            path[len] = '/';
            strcpy(path + len + 1, sub);
            empty_dir(path, len + 1 + strlen(sub), depth - 1);
            removed = rmdir(path) == 0 || removed;
            path[len] = '\0';
        }
        if (!removed)
            return;
    }
}

void remove_registered()
{
    if (reserve_fd >= 0) {
        close(reserve_fd);
        reserve_fd = -1;
    }
    for (slot &s : slots)
        if (s.used) {
            if (s.is_dir)
                remove_tree(s.path);
            else
                unlink(s.path);
            s.used = 0;
        }
}

void on_stop(int sig)
{
    const int saved = errno;
    if (child_group > 0) {
        // The command ends first; its caller then ends the program.
        kill(-child_group, sig);
        if (deferred == 0)
            deferred = sig;
        errno = saved;
        return;
    }
    stop_by_signal(sig);
}

} // namespace

void remove_tree(const char *path)
{
    if (unlink(path) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    char buf[PATH_MAX];
    const size_t len = strlen(path);
    if (len >= sizeof buf)
        return;
    memcpy(buf, path, len + 1);
    empty_dir(buf, len, 2);
    rmdir(path);
}

void stop_cleanup_install()
{
    const sigset_t stops = stop_set();
    for (int sig : kStopSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_stop;
        sa.sa_mask = stops;
        sigaction(sig, &sa, nullptr);
    }
    if (reserve_fd < 0)
        reserve_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    static bool at_exit = false;
    if (!at_exit) {
        at_exit = true;
        atexit(remove_registered);
    }
}

int stop_cleanup_add(const char *path, bool is_dir)
{
    if (strlen(path) >= sizeof slots[0].path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (int i = 0; i < kSlots; i++) {
        if (slots[i].used)
            continue;
        slots[i].is_dir = is_dir;
        strcpy(slots[i].path, path);
        slots[i].used = 1;
        return i;
    }
    errno = ENFILE;
    return -1;
}

void stop_cleanup_release(int handle)
{
    if (handle >= 0 && handle < kSlots)
        slots[handle].used = 0;
}

stops_held::stops_held()
{
    const sigset_t stops = stop_set();
    sigprocmask(SIG_BLOCK, &stops, &before_);
}

stops_held::~stops_held()
{
    sigprocmask(SIG_SETMASK, &before_, nullptr);
}

std::string random_suffix()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t state = 0;
    if (state == 0) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        state = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(ts.tv_sec)
                ^ (static_cast<uint64_t>(ts.tv_nsec) << 20) ^ reinterpret_cast<uintptr_t>(&state)
                ^ 0x9e3779b97f4a7c15ULL;
    }
    std::string s(6, 'x');
    for (char &c : s) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = chars[state % (sizeof chars - 1)];
    }
    return s;
}

int make_registered(const std::string &stem, bool is_dir,
                    const std::function<int(const char *name)> &make, std::string *path,
                    int *handle)
{
    const stops_held held;
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::string name = stem + random_suffix();
        const int h = stop_cleanup_add(name.c_str(), is_dir);
        if (h < 0)
            return -1;
        const int made = make(name.c_str());
        if (made >= 0) {
            *path = name;
            *handle = h;
            return made;
        }
        const int e = errno;
        stop_cleanup_release(h);
        errno = e;
        if (e != EEXIST)
            return -1;
    }
    return -1;
}

void stop_cleanup_child(pid_t pid)
{
    child_group = pid;
}

int stop_cleanup_deferred()
{
    const stops_held held;
    const int sig = deferred;
    deferred = 0;
    return sig;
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
