#include "safe_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_names.h"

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

int open_output_fd(const char *path, struct stat *st)
{
    return regular_fd(open(path, OUTPUT_FLAGS, 0666), st);
}

FILE *create_temp_file(const char *dir, const char *stem, std::string *path)
{
    std::string tmpl = std::string(stem) + ".XXXXXX";
    if (dir[0] != '\0')
        tmpl = join_path(std::string(dir), tmpl);
    std::string buf = tmpl;
    // mkstemp opens with O_CREAT | O_EXCL (never an existing name, never
    // through a link) and mode 0600.
    const int fd = mkostemp(&buf[0], O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "w+");
    if (f == nullptr) {
        close(fd);
        unlink(buf.c_str());
        return nullptr;
    }
    *path = buf;
    return f;
}

int close_output(FILE *f, const char *path)
{
    const bool had_error = ferror(f) != 0;
    const bool flushed = fflush(f) == 0;
    const bool closed = fclose(f) == 0;
    if (had_error || !flushed || !closed) {
        printf(" pb to write %s\n", path);
        return 0;
    }
    return 1;
}

bool write_all(int fd, const char *data, size_t len)
{
    return write_full(fd, data, len) == len;
}

bool append_whole(int fd, const char *data, size_t len)
{
    const off_t end = lseek(fd, 0, SEEK_END);
    if (write_full(fd, data, len) == len)
        return true;
    if (end >= 0 && ftruncate(fd, end) != 0) {
        // Nothing more can be done: the write has already failed.
    }
    return false;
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
