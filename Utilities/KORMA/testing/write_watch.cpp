// Tests only: a preloaded library (LD_PRELOAD) that records every call of a
// program that may create, change or remove a file or a directory, one line
// per call in the file named by WRITE_WATCH_LOG:
//   <operation> TAB <working directory> TAB <path as given>
// The call itself then goes on unchanged. Opens for reading are not
// recorded. With WRITE_WATCH_STOP_AT set, the first such call on a path
// holding that text (the n-th with WRITE_WATCH_STOP_COUNT=n) stops the
// program (SIGSTOP) before it is made: a test stops, kills or resumes a run
// at a point of its choosing. With WRITE_WATCH_FAIL_AT set, the first such
// call (or fsync) on a path holding that text (the n-th with
// WRITE_WATCH_FAIL_COUNT=n, every one from it on with WRITE_WATCH_FAIL_ALL
// set; WRITE_WATCH_FAIL_GLOB set: a path the text matches whole as a shell
// pattern; several texts, one a line) fails with errno
// WRITE_WATCH_FAIL_ERRNO instead of being made: a fault injected where the
// test chooses. With WRITE_WATCH_NO_LOCK set,
// flock fails with ENOLCK, as on a file system that refuses locks. A path
// that reaches a directory through a descriptor (/proc/self/fd/<n>/...) is
// recorded under the directory's own path.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path through /proc/self/fd/<n> as the directory's own path; others as
// they are.
std::string placed_path(const char *path)
{
    static const char prefix[] = "/proc/self/fd/";
    const size_t len = sizeof prefix - 1;
    if (path == nullptr || strncmp(path, prefix, len) != 0)
        return path != nullptr ? path : "";
    const char *rest = path + len;
    while (*rest >= '0' && *rest <= '9')
        rest++;
    char link[64], dir[4096];
    snprintf(link, sizeof link, "%.*s", static_cast<int>(rest - path), path);
    const ssize_t n = readlink(link, dir, sizeof dir - 1);
    if (n <= 0)
        return path;
    return std::string(dir, static_cast<size_t>(n)) + rest;
}

// True when the call on path is to fail (errno set): the fault the test
// injects. WRITE_WATCH_FAIL_AT may hold several texts, one a line, each
// with its own count (WRITE_WATCH_FAIL_COUNT: counts separated by commas,
// 1 where none is given).
bool injected_failure(const char *path)
{
    static int seen[8] = {0};
    const char *fail_at = getenv("WRITE_WATCH_FAIL_AT");
    if (fail_at == nullptr || path == nullptr)
        return false;
    const char *counts = getenv("WRITE_WATCH_FAIL_COUNT");
    const bool glob = getenv("WRITE_WATCH_FAIL_GLOB") != nullptr;
    for (int k = 0; k < 8 && *fail_at != '\0'; k++) {
        const char *end = strchr(fail_at, '\n');
        const std::string pattern(fail_at, end != nullptr ? static_cast<size_t>(end - fail_at)
                                                          : strlen(fail_at));
        fail_at = end != nullptr ? end + 1 : fail_at + strlen(fail_at);
        const int nth = counts != nullptr && *counts != '\0' ? atoi(counts) : 1;
        if (counts != nullptr)
            counts = strchr(counts, ',') != nullptr ? strchr(counts, ',') + 1 : "";
        // A pattern of the whole path with WRITE_WATCH_FAIL_GLOB, else a part.
        if (glob ? fnmatch(pattern.c_str(), path, 0) != 0 : strstr(path, pattern.c_str()) == nullptr)
            continue;
        ++seen[k];
        if (seen[k] < nth || (seen[k] > nth && getenv("WRITE_WATCH_FAIL_ALL") == nullptr))
            continue;
        const char *e = getenv("WRITE_WATCH_FAIL_ERRNO");
        errno = e != nullptr ? atoi(e) : EIO;
        return true;
    }
    return false;
}

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Records the call; true when it is to fail instead (errno set).
bool record(const char *op, const char *given)
{
    static int seen = 0;
    const std::string placed = placed_path(given);
    const char *path = given != nullptr ? placed.c_str() : nullptr;
    const char *stop_at = getenv("WRITE_WATCH_STOP_AT");
    const char *count = getenv("WRITE_WATCH_STOP_COUNT");
    if (stop_at != nullptr && path != nullptr && strstr(path, stop_at) != nullptr
        && ++seen == (count != nullptr ? atoi(count) : 1))
        raise(SIGSTOP);
    const bool fail = injected_failure(path);
    const int fail_errno = errno;
    const char *log = getenv("WRITE_WATCH_LOG");
    if (log == nullptr || path == nullptr) {
        errno = fail_errno;
        return fail;
    }
    static auto real_open = real<int (*)(const char *, int, ...)>("open");
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        strcpy(cwd, "?");
    const std::string line = std::string(op) + "\t" + cwd + "\t" + path + "\n";
    const int fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (write(fd, line.data(), line.size()) < 0) {
            // Nothing to do: the test sees the line missing.
        }
        close(fd);
    }
    errno = fail_errno;
    return fail;
}

// A path relative to a directory descriptor, made absolute through the
// descriptor's own name; empty when it cannot be placed.
std::string at_path(int dirfd, const char *path)
{
    if (dirfd == AT_FDCWD || path == nullptr || path[0] == '/')
        return path != nullptr ? path : "";
    char link[64], dir[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = readlink(link, dir, sizeof dir - 1);
    if (n <= 0)
        return std::string();
    return std::string(dir, static_cast<size_t>(n)) + "/" + path;
}

// Records a call on a path relative to dirfd: under its absolute path, or
// as op "(dirfd)" with the path as given when it cannot be placed. True
// when it is to fail.
bool record_at(const char *op, int dirfd, const char *path)
{
    const std::string placed = at_path(dirfd, path);
    if (!placed.empty())
        return record(op, placed.c_str());
    return record((std::string(op) + "(dirfd)").c_str(), path);
}

bool writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

bool writes(const char *mode)
{
    return mode != nullptr && (mode[0] != 'r' || strchr(mode, '+') != nullptr);
}

mode_t mode_arg(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

} // namespace

extern "C" {

// The mode argument of an open that creates, as m.
#define OPEN_MODE(m, flags)                                                                  \
    va_list ap;                                                                              \
    va_start(ap, flags);                                                                     \
    const mode_t m = mode_arg(flags, ap);                                                    \
    va_end(ap)

#define WATCH_OPEN(name)                                                                     \
    int name(const char *path, int flags, ...)                                               \
    {                                                                                        \
        OPEN_MODE(m, flags);                                                                 \
        if (writes(flags) && record(#name, path))                                            \
            return -1;                                                                       \
        static auto f = real<int (*)(const char *, int, ...)>(#name);                       \
        return f(path, flags, m);                                                            \
    }
WATCH_OPEN(open)
WATCH_OPEN(open64)

#define WATCH_OPENAT(name)                                                                   \
    int name(int dirfd, const char *path, int flags, ...)                                    \
    {                                                                                        \
        OPEN_MODE(m, flags);                                                                 \
        if (writes(flags) && record_at(#name, dirfd, path))                                  \
            return -1;                                                                       \
        static auto f = real<int (*)(int, const char *, int, ...)>(#name);                  \
        return f(dirfd, path, flags, m);                                                     \
    }
WATCH_OPENAT(openat)
WATCH_OPENAT(openat64)

#define WATCH_FOPEN(name)                                                                    \
    FILE *name(const char *path, const char *mode)                                           \
    {                                                                                        \
        if (writes(mode) && record(#name, path))                                             \
            return nullptr;                                                                  \
        static auto f = real<FILE *(*)(const char *, const char *)>(#name);                 \
        return f(path, mode);                                                                \
    }
WATCH_FOPEN(fopen)
WATCH_FOPEN(fopen64)

FILE *freopen(const char *path, const char *mode, FILE *stream)
{
    if (writes(mode) && record("freopen", path))
        return nullptr;
    static auto f = real<FILE *(*)(const char *, const char *, FILE *)>("freopen");
    return f(path, mode, stream);
}

int creat(const char *path, mode_t mode)
{
    if (record("creat", path))
        return -1;
    static auto f = real<int (*)(const char *, mode_t)>("creat");
    return f(path, mode);
}

#define WATCH_PATH_CALL(name, ret, params, args, path)                                       \
    ret name params                                                                          \
    {                                                                                        \
        if (record(#name, path))                                                             \
            return -1;                                                                       \
        static auto f = real<ret(*) params>(#name);                                          \
        return f args;                                                                       \
    }
WATCH_PATH_CALL(mkdir, int, (const char *p, mode_t m), (p, m), p)
#define WATCH_AT_CALL(name, ret, params, args, dirfd, path)                                  \
    ret name params                                                                          \
    {                                                                                        \
        if (record_at(#name, dirfd, path))                                                   \
            return -1;                                                                       \
        static auto f = real<ret(*) params>(#name);                                          \
        return f args;                                                                       \
    }
WATCH_AT_CALL(mkdirat, int, (int d, const char *p, mode_t m), (d, p, m), d, p)
WATCH_PATH_CALL(remove, int, (const char *p), (p), p)
WATCH_PATH_CALL(unlink, int, (const char *p), (p), p)
WATCH_AT_CALL(unlinkat, int, (int d, const char *p, int fl), (d, p, fl), d, p)
WATCH_PATH_CALL(rmdir, int, (const char *p), (p), p)
WATCH_PATH_CALL(truncate, int, (const char *p, off_t n), (p, n), p)
WATCH_PATH_CALL(chmod, int, (const char *p, mode_t m), (p, m), p)
WATCH_PATH_CALL(symlink, int, (const char *t, const char *p), (t, p), p)
WATCH_PATH_CALL(link, int, (const char *t, const char *p), (t, p), p)

int rename(const char *from, const char *to)
{
    if (record("rename(from)", from) | record("rename", to))
        return -1;
    static auto f = real<int (*)(const char *, const char *)>("rename");
    return f(from, to);
}

int renameat(int from_dir, const char *from, int to_dir, const char *to)
{
    if (record_at("renameat(from)", from_dir, from) | record_at("renameat", to_dir, to))
        return -1;
    static auto f = real<int (*)(int, const char *, int, const char *)>("renameat");
    return f(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags)
{
    if (record_at("renameat2(from)", from_dir, from) | record_at("renameat2", to_dir, to))
        return -1;
    static auto f = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return f(from_dir, from, to_dir, to, flags);
}

int linkat(int from_dir, const char *from, int to_dir, const char *to, int flags)
{
    if (record_at("linkat", to_dir, to))
        return -1;
    static auto f = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return f(from_dir, from, to_dir, to, flags);
}

int fchmodat(int dirfd, const char *path, mode_t mode, int flags)
{
    if (record_at("fchmodat", dirfd, path))
        return -1;
    static auto f = real<int (*)(int, const char *, mode_t, int)>("fchmodat");
    return f(dirfd, path, mode, flags);
}

int fsync(int fd)
{
    // Not recorded (nothing is written by it), but a fault may be injected.
    const std::string path = at_path(fd, ".");
    if (injected_failure(path.substr(0, path.size() - 2).c_str()))
        return -1;
    static auto f = real<int (*)(int)>("fsync");
    return f(fd);
}

int flock(int fd, int operation)
{
    if (getenv("WRITE_WATCH_NO_LOCK") != nullptr) {
        errno = ENOLCK;
        return -1;
    }
    static auto f = real<int (*)(int, int)>("flock");
    return f(fd, operation);
}

int system(const char *command)
{
    if (record("system", command))
        return -1;
    static auto f = real<int (*)(const char *)>("system");
    return f(command);
}

} // extern "C"
