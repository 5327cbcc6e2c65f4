// Tests only: a preloaded library (LD_PRELOAD) that records every call of a
// program that may create, change or remove a file or a directory, one line
// per call in the file named by WRITE_WATCH_LOG:
//   <operation> TAB <working directory> TAB <path as given>
// The call itself then goes on unchanged. Opens for reading are not
// recorded. With WRITE_WATCH_STOP_AT set, the first such call on a path
// holding that text (the n-th with WRITE_WATCH_STOP_COUNT=n) stops the
// program (SIGSTOP) before it is made: a test stops, kills or resumes a run
// at a point of its choosing.
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void record(const char *op, const char *path)
{
    static int seen = 0;
    const char *stop_at = getenv("WRITE_WATCH_STOP_AT");
    const char *count = getenv("WRITE_WATCH_STOP_COUNT");
    if (stop_at != nullptr && path != nullptr && strstr(path, stop_at) != nullptr
        && ++seen == (count != nullptr ? atoi(count) : 1))
        raise(SIGSTOP);
    const char *log = getenv("WRITE_WATCH_LOG");
    if (log == nullptr || path == nullptr)
        return;
    static auto real_open = real<int (*)(const char *, int, ...)>("open");
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        strcpy(cwd, "?");
    const std::string line = std::string(op) + "\t" + cwd + "\t" + path + "\n";
    const int fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, line.data(), line.size()) < 0) {
        // Nothing to do: the test sees the line missing.
    }
    close(fd);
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
// as op "(dirfd)" with the path as given when it cannot be placed.
void record_at(const char *op, int dirfd, const char *path)
{
    const std::string placed = at_path(dirfd, path);
    if (!placed.empty())
        record(op, placed.c_str());
    else
        record((std::string(op) + "(dirfd)").c_str(), path);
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
        if (writes(flags))                                                                   \
            record(#name, path);                                                             \
        static auto f = real<int (*)(const char *, int, ...)>(#name);                       \
        return f(path, flags, m);                                                            \
    }
WATCH_OPEN(open)
WATCH_OPEN(open64)

#define WATCH_OPENAT(name)                                                                   \
    int name(int dirfd, const char *path, int flags, ...)                                    \
    {                                                                                        \
        OPEN_MODE(m, flags);                                                                 \
        if (writes(flags))                                                                   \
            record_at(#name, dirfd, path);                                                   \
        static auto f = real<int (*)(int, const char *, int, ...)>(#name);                  \
        return f(dirfd, path, flags, m);                                                     \
    }
WATCH_OPENAT(openat)
WATCH_OPENAT(openat64)

#define WATCH_FOPEN(name)                                                                    \
    FILE *name(const char *path, const char *mode)                                           \
    {                                                                                        \
        if (writes(mode))                                                                    \
            record(#name, path);                                                             \
        static auto f = real<FILE *(*)(const char *, const char *)>(#name);                 \
        return f(path, mode);                                                                \
    }
WATCH_FOPEN(fopen)
WATCH_FOPEN(fopen64)

FILE *freopen(const char *path, const char *mode, FILE *stream)
{
    if (writes(mode))
        record("freopen", path);
    static auto f = real<FILE *(*)(const char *, const char *, FILE *)>("freopen");
    return f(path, mode, stream);
}

int creat(const char *path, mode_t mode)
{
    record("creat", path);
    static auto f = real<int (*)(const char *, mode_t)>("creat");
    return f(path, mode);
}

#define WATCH_PATH_CALL(name, ret, params, args, path)                                       \
    ret name params                                                                          \
    {                                                                                        \
        record(#name, path);                                                                 \
        static auto f = real<ret(*) params>(#name);                                          \
        return f args;                                                                       \
    }
WATCH_PATH_CALL(mkdir, int, (const char *p, mode_t m), (p, m), p)
#define WATCH_AT_CALL(name, ret, params, args, dirfd, path)                                  \
    ret name params                                                                          \
    {                                                                                        \
        record_at(#name, dirfd, path);                                                       \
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
    record("rename(from)", from);
    record("rename", to);
    static auto f = real<int (*)(const char *, const char *)>("rename");
    return f(from, to);
}

int system(const char *command)
{
    record("system", command);
    static auto f = real<int (*)(const char *)>("system");
    return f(command);
}

} // extern "C"
