#include "result_file.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "safe_files.h"
#include "stale_sweep.h"
#include "stop_cleanup.h"

namespace {

// The private name's stem for the entry name `name`: "." + name + "." for
// a name of up to NAME_MAX - 8 bytes, or, for a longer one, "." + its first
// NAME_MAX - 25 bytes + "~" + 16 hexadecimal digits of a hash of the whole
// name + ".", so that any name the system allows has one.
std::string stem_name(const std::string &name)
{
    if (name.size() + 8 <= NAME_MAX)
        return "." + name + ".";
    // FNV-1a, 64 bits: two long names that share their first bytes get
    // stems of their own.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char hex[17];
    snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return "." + name.substr(0, NAME_MAX - 25) + "~" + hex + ".";
}

// Takes the private file's lock on fd, just made at path: the sign to
// other runs' sweeps that a live run writes it, held until the file is
// closed. False when the name is no longer this run's: another run's sweep
// holds the lock (it took the file for a dead run's in the instant before
// the lock), or took it and removed the file before the lock was had. A
// file system without locks holds none, and its sweeps remove nothing.
bool hold_private(int fd, const std::string &path)
{
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat held, named;
    return fstat(fd, &held) == 0 && held.st_nlink > 0 && lstat(path.c_str(), &named) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The stream functions of a result file: plain transfers on the private
// file's descriptor that keep the reason of the first one that fails.
ssize_t stream_read(void *cookie, char *buf, size_t size)
{
    auto *st = static_cast<result_file::stream_state *>(cookie);
    errno = 0;
    const size_t got = read_full(st->fd, buf, size);
    if (got < size && errno != 0 && st->error == 0)
        st->error = errno;
    return static_cast<ssize_t>(got);
}

ssize_t stream_write(void *cookie, const char *buf, size_t size)
{
    auto *st = static_cast<result_file::stream_state *>(cookie);
    errno = 0;
    const size_t put = write_full(st->fd, buf, size);
    if (put < size && st->error == 0)
        st->error = errno != 0 ? errno : EIO;
    return static_cast<ssize_t>(put);
}

int stream_seek(void *cookie, off64_t *offset, int whence)
{
    auto *st = static_cast<result_file::stream_state *>(cookie);
    const off_t at = lseek(st->fd, static_cast<off_t>(*offset), whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

int stream_close(void *cookie)
{
    auto *st = static_cast<result_file::stream_state *>(cookie);
    const int r = close(st->fd);
    if (r != 0 && st->error == 0)
        st->error = errno;
    st->fd = -1;
    return r;
}

// The private name of a file written beside final_path, less its six last
// characters: the directory part of final_path, then stem_name.
std::string private_stem(const char *final_path)
{
    const std::string final(final_path);
    const size_t slash = final.rfind('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    return final.substr(0, at) + stem_name(final.substr(at));
}

} // namespace


bool is_private_name(const char *name, const char *final_name)
{
    const std::string stem = stem_name(final_name);
    return strncmp(name, stem.c_str(), stem.size()) == 0 && registered_name(name, stem.size());
}

void sweep_private_files(const std::string &dir)
{
    stale_entries leftovers;
    leftovers.dir = dir;
    leftovers.prefix = ".";
    leftovers.remember_listing = true;
    sweep_stale(leftovers);
}

int put_in_place(const char *from, const char *final_path)
{
    if (rename(from, final_path) == 0)
        return 1;
    print_write_failure(final_path, errno);
    return 0;
}

int result_file::create(const char *final_path, int options)
{
    discard();
    replaces_ = false;
    struct stat st;
    bool replaces = false;
    if (lstat(final_path, &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            replaces = true;
        } else if ((options & replace_any) == 0) {
            errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
            return -1;
        }
    } else if (errno != ENOENT) {
        return -1;
    }
    const std::string stem = private_stem(final_path);
    const size_t slash = stem.rfind('/');
    sweep_private_files(slash == std::string::npos ? std::string()
                                                   : slash == 0 ? "/" : stem.substr(0, slash));

    // A new file: 0666 under the umask, as any output; one that replaces
    // a file takes that file's mode below.
    const mode_t mode = (options & owner_only) != 0 || replaces ? 0600 : 0666;
    const auto make = [mode](const char *name) {
        return ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    };
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string path;
        int handle = -1;
        const int fd = make_registered(stem, false, make, &path, &handle);
        if (fd < 0)
            return -1;
        if (!hold_private(fd, path)) {
            close(fd);
            stop_cleanup_release(handle);
            continue;
        }
        if (replaces && (options & owner_only) == 0)
            fchmod(fd, st.st_mode & 07777);
        final_ = final_path;
        private_ = path;
        handle_ = handle;
        fd_ = fd;
        replaces_ = replaces;
        if (replaces)
            replaced_ = st;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

FILE *result_file::open(const char *final_path, const char *mode, int options)
{
    if (create(final_path, options) < 0)
        return nullptr;
    stream_.fd = fd_;
    stream_.error = 0;
    file_ = fopencookie(&stream_, mode,
                        cookie_io_functions_t{stream_read, stream_write, stream_seek, stream_close});
    if (file_ == nullptr) {
        const int e = errno;
        discard();
        errno = e;
        return nullptr;
    }
    fd_ = -1;
    return file_;
}

int result_file::open_fd(const char *final_path, int options)
{
    return create(final_path, options);
}

int result_file::commit()
{
    const int placed = try_commit();
    if (placed >= 0)
        return placed;
    print_write_failure(final_.c_str(), errno);
    discard();
    return 0;
}

int result_file::try_commit()
{
    if (private_.empty())
        return 0;
    // The lock goes with the close; the rename follows at once. (A sweep
    // of another run writing this very name that came in between would
    // leave the rename nothing to move: it fails, and says so.)
    int error = 0;
    if (file_ != nullptr) {
        bool failed = ferror(file_) != 0;
        failed = fflush(file_) != 0 || failed;
        failed = fclose(file_) != 0 || failed;
        file_ = nullptr;
        if (failed)
            error = stream_.error != 0 ? stream_.error : -1;
    } else if (fd_ >= 0) {
        if (close(fd_) != 0)
            error = errno;
        fd_ = -1;
    }
    if (error == 0 && rename(private_.c_str(), final_.c_str()) != 0)
        return -1;
    if (error != 0) {
        print_write_failure(final_.c_str(), error);
        discard();
        return 0;
    }
    stop_cleanup_release(handle_);
    handle_ = -1;
    private_.clear();
    return 1;
}

void result_file::close_file()
{
    if (file_ != nullptr)
        fclose(file_);
    else if (fd_ >= 0)
        close(fd_);
    file_ = nullptr;
    fd_ = -1;
}

std::string result_file::set_aside()
{
    // The lock stays with the registration, so that no other run's sweep
    // takes the file for a dead run's while this run still reads it.
    const int fd = file_ != nullptr ? stream_.fd : fd_;
    const int lock = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (lock >= 0)
        stop_cleanup_hold(handle_, lock, true);
    close_file();
    std::string path;
    path.swap(private_);
    handle_ = -1;
    return path;
}

void result_file::discard()
{
    close_file();
    if (!private_.empty())
        unlink(private_.c_str());
    stop_cleanup_release(handle_);
    handle_ = -1;
    private_.clear();
}
