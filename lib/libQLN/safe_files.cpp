#include "safe_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_names.h"
#include "shown_name.h"
#include "stop_cleanup.h"
#include "text_fields.h"

const char *env_value(const char *name)
{
    const char *v = getenv(name);
    return (v != nullptr && v[0] != '\0') ? v : nullptr;
}

namespace {

// fd (opened with O_NONBLOCK, so that a FIFO never blocks) when it is a
// regular file, its status in *st; otherwise -1, fd closed, errno EINVAL.
int regular_fd(int fd, struct stat *st)
{
    if (fd < 0)
        return -1;
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The stream of fd as regular_fd admits it: truncated when asked, made
// blocking again and wrapped in a stream of `mode`. A failure closes fd.
FILE *regular_stream(int fd, const char *mode, bool truncate)
{
    struct stat st;
    if (regular_fd(fd, &st) < 0)
        return nullptr;
    // An empty file needs no cutting (and a new file is empty).
    if (truncate && st.st_size != 0 && ftruncate(fd, 0) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *f = fdopen(fd, mode);
    if (f == nullptr)
        close(fd);
    return f;
}

const int INPUT_FLAGS = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
// No O_TRUNC at open: a FIFO or device is refused before anything is cut,
// and a regular file is truncated once it is known to be one.
const int OUTPUT_FLAGS = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Moves len bytes between fd and p through call (read or write), resuming
// after partial transfers and interruptions; the number moved.
template <typename Char, typename Call>
size_t transfer(int fd, Char *p, size_t len, Call call)
{
    size_t done = 0;
    while (done < len) {
        const ssize_t n = call(fd, p + done, len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

} // namespace

FILE *open_input(const char *path, const char *mode)
{
    return regular_stream(open(path, INPUT_FLAGS), mode, false);
}

FILE *open_output(const char *path, const char *mode)
{
    const bool append = mode[0] == 'a';
    return regular_stream(open(path, OUTPUT_FLAGS | (append ? O_APPEND : 0), 0666), mode, !append);
}

int open_input_fd(const char *path, struct stat *st)
{
    return regular_fd(open(path, INPUT_FLAGS), st);
}

const char *open_failure(int error)
{
    if (error == EINVAL)
        return "not a regular file";
    if (error == ELOOP)
        return "a symbolic link";
    return strerror(error);
}

namespace {

// The path stem of a temporary file: dir "/" stem ".", or stem "." in the
// working directory.
std::string temp_stem(const char *dir, const char *stem)
{
    const std::string name = std::string(stem) + ".";
    return dir[0] != '\0' ? join_path(std::string(dir), name) : name;
}

int make_temp(const char *name)
{
    return open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

FILE *create_temp_file(const char *dir, const char *stem, std::string *path, int *handle)
{
    std::string made;
    int h = -1;
    const int fd = make_registered(temp_stem(dir, stem), false, make_temp, &made, &h);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "w+");
    if (f == nullptr) {
        const int e = errno;
        close(fd);
        unlink(made.c_str());
        stop_cleanup_release(h);
        errno = e;
        return nullptr;
    }
    *path = made;
    *handle = h;
    return f;
}

FILE *create_unnamed_temp_file(const char *dir, const char *stem)
{
    std::string made;
    int handle = -1;
    int fd = -1;
    {
        const stops_held held;
        fd = make_registered(temp_stem(dir, stem), false, make_temp, &made, &handle);
        if (fd < 0)
            return nullptr;
        unlink(made.c_str());
        stop_cleanup_release(handle);
    }
    FILE *f = fdopen(fd, "w+");
    if (f == nullptr)
        close(fd);
    return f;
}

int close_output(FILE *f, const char *path)
{
    // A write that failed before has left no reason behind (-1: unknown);
    // one that fails now says why.
    int error = ferror(f) != 0 ? -1 : 0;
    errno = 0;
    if (fflush(f) != 0)
        error = errno != 0 ? errno : -1;
    if (fclose(f) != 0 && error == 0)
        error = errno != 0 ? errno : -1;
    if (error != 0) {
        print_write_failure(path, error);
        return 0;
    }
    return 1;
}

void print_write_failure(const char *path, int error)
{
    printf(" pb to write %s: %s\n", shown_name(path).c_str(),
           error > 0 ? strerror(error) : "part of it was not written");
}

bool write_all(int fd, const char *data, size_t len)
{
    return write_full(fd, data, len) == len;
}

bool append_whole(int fd, const char *data, size_t len)
{
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    const size_t done = write_full(fd, data, len);
    const bool whole = done == len;
    if (!whole) {
        const int e = errno;
        // O_APPEND leaves the offset just after this call's bytes.
        const off_t end = lseek(fd, 0, SEEK_CUR);
        struct stat st;
        if (done > 0 && end >= static_cast<off_t>(done) && fstat(fd, &st) == 0
            && st.st_size == end && ftruncate(fd, end - static_cast<off_t>(done)) != 0) {
            // Nothing more can be done: the write has already failed.
        }
        errno = e;
    }
    if (locked == 0)
        flock(fd, LOCK_UN);
    return whole;
}

size_t read_full(int fd, void *data, size_t len)
{
    return transfer(fd, static_cast<char *>(data), len, read);
}

size_t write_full(int fd, const void *data, size_t len)
{
    return transfer(fd, static_cast<const char *>(data), len, write);
}

int make_dir(const char *path)
{
    if (path[0] == '\0')
        return 0;
    mkdir(path, 0777);
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}
