#include "stop_cleanup.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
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
    int at;        // the directory path is relative to (AT_FDCWD: a path)
    int entry;     // the entry's own descriptor, -1 when none is attached
    bool owned;    // entry is closed when the registration ends
    char path[PATH_MAX];
};

slot slots[kSlots];
volatile pid_t child_group = 0;
volatile sig_atomic_t deferred = 0;
// Closed before the removal, so that it has a descriptor for each level
// of a tree it removes.
int reserve_fds[3] = {-1, -1, -1};

// The run's declaration that its results are in place, written once
// before it is marked made.
volatile sig_atomic_t placed = 0;
int placed_status = 0;
char placed_message[PATH_MAX * 2];

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

sigset_t stop_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kStopSignals)
        sigaddset(&set, sig);
    return set;
}

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entries of the directory open at fd, emptying a
// sub-directory first while depth allows: each through the descriptor of
// the directory that holds it, never by a path. The directory is read
// again until a pass removes nothing.
void empty_dir(int fd, int depth)
{
    for (int pass = 0; pass < 64; pass++) {
        if (lseek(fd, 0, SEEK_SET) != 0)
            return;
        bool removed = false;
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
                if (unlinkat(fd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if ((errno != EISDIR && errno != EPERM) || depth <= 0)
                    continue;
                const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    continue;
                empty_dir(sub, depth - 1);
                close(sub);
                removed = unlinkat(fd, name, AT_REMOVEDIR) == 0 || removed;
            }
        }
        if (!removed)
            return;
    }
}

void remove_registered()
{
    for (int &fd : reserve_fds)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    for (slot &s : slots)
        if (s.used) {
            if (s.is_dir)
                remove_tree_at(s.at, s.path, s.entry);
            else
                unlinkat(s.at, s.path, 0);
            s.used = 0;
        }
}

// Writes text to standard error, as a signal handler may.
void say(const char *text)
{
    const size_t len = strlen(text);
    for (size_t done = 0; done < len;) {
        const ssize_t n = write(STDERR_FILENO, text + done, len - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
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

// The check character of a private name: FNV-1a of its entry name up to
// the check, one of the 62 letters and digits.
const char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

char check_char(const char *name, size_t len)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < len; i++) {
        h ^= static_cast<unsigned char>(name[i]);
        h *= 0x100000001b3ULL;
    }
    return kNameChars[h % (sizeof kNameChars - 1)];
}

bool name_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Six characters that end a private name made from stem: five from a
// process's own sequence, scrambled, so that names differ between runs
// and between files, then their check character.
std::string fresh_suffix(const std::string &stem)
{
    static uint64_t state = 0;
    if (state == 0) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        state = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(ts.tv_sec)
                ^ (static_cast<uint64_t>(ts.tv_nsec) << 20) ^ reinterpret_cast<uintptr_t>(&state)
                ^ 0x9e3779b97f4a7c15ULL;
    }
    std::string s(5, 'x');
    for (char &c : s) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = kNameChars[state % (sizeof kNameChars - 1)];
    }
    const size_t slash = stem.rfind('/');
    const std::string entry = stem.substr(slash == std::string::npos ? 0 : slash + 1) + s;
    return s + check_char(entry.data(), entry.size());
}

} // namespace

void remove_tree_at(int at, const char *name, int entry)
{
    int fd = entry;
    if (fd < 0) {
        if (unlinkat(at, name, 0) == 0 || (errno != EISDIR && errno != EPERM))
            return;
        fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
    }
    struct stat st, now;
    if (fstat(fd, &st) == 0) {
        empty_dir(fd, 2);
        // The name goes only while it still stands for the directory
        // emptied: one put in its place meanwhile stays.
        if (fstatat(at, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(st, now))
            unlinkat(at, name, AT_REMOVEDIR);
    }
    if (fd != entry)
        close(fd);
}

void remove_tree(const char *path)
{
    remove_tree_at(AT_FDCWD, path);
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
    for (int &fd : reserve_fds)
        if (fd < 0)
            fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    static bool at_exit = false;
    if (!at_exit) {
        at_exit = true;
        atexit(remove_registered);
    }
}

int stop_cleanup_add(const char *path, bool is_dir, int at)
{
    if (strlen(path) >= sizeof slots[0].path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (int i = 0; i < kSlots; i++) {
        if (slots[i].used)
            continue;
        slots[i].is_dir = is_dir;
        slots[i].at = at;
        slots[i].entry = -1;
        slots[i].owned = false;
        strcpy(slots[i].path, path);
        slots[i].used = 1;
        return i;
    }
    errno = ENFILE;
    return -1;
}

void stop_cleanup_hold(int handle, int fd, bool owned)
{
    if (handle < 0 || handle >= kSlots || !slots[handle].used)
        return;
    const stops_held held;
    slots[handle].owned = owned;
    slots[handle].entry = fd;
}

void stop_cleanup_release(int handle)
{
    if (handle < 0 || handle >= kSlots || !slots[handle].used)
        return;
    const stops_held held;
    slots[handle].used = 0;
    if (slots[handle].owned && slots[handle].entry >= 0)
        close(slots[handle].entry);
    slots[handle].entry = -1;
    slots[handle].owned = false;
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

int make_registered(const std::string &stem, bool is_dir,
                    const std::function<int(const char *name)> &make, std::string *path,
                    int *handle, int at)
{
    const stops_held held;
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::string name = stem + fresh_suffix(stem);
        const int h = stop_cleanup_add(name.c_str(), is_dir, at);
        if (h < 0)
            return -1;
        const int made = make(name.c_str());
        if (made >= 0) {
            if (is_dir && made > 0)
                stop_cleanup_hold(h, made, false);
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

bool registered_name(const std::string &name, size_t stem_length)
{
    if (name.size() != stem_length + 6 || name.find('/') != std::string::npos)
        return false;
    for (size_t i = stem_length; i < name.size(); i++)
        if (!name_char(name[i]))
            return false;
    return name.back() == check_char(name.data(), name.size() - 1);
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

void stop_cleanup_results_in_place(const std::string &message, int status)
{
    const stops_held held;
    snprintf(placed_message, sizeof placed_message, "%s", message.c_str());
    placed_status = status;
    placed = 1;
}

bool stop_cleanup_results_placed(std::string *message, int *status)
{
    if (!placed)
        return false;
    *message = placed_message;
    *status = placed_status;
    return true;
}

void stop_by_signal(int sig)
{
    remove_registered();
    if (placed) {
        // The results are final: the stop ends what remains of the run,
        // and says that they stand.
        char number[8];
        int n = sig, len = 0;
        char digits[8];
        do {
            digits[len++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && len < 7);
        for (int i = 0; i < len; i++)
            number[i] = digits[len - 1 - i];
        number[len] = '\0';
        say(" stopped by signal ");
        say(number);
        say(": ");
        say(placed_message);
        say("\n");
        _exit(placed_status);
    }
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // A signal whose default action does not end the process.
    _exit(128 + sig);
}
