/*
 * Keeps one open directory descriptor per handle, with the status read when it was taken and the
 * path used for messages. open and make_in each obtain a descriptor by their own checks and hand
 * it to adopt, which confirms it is a directory and takes ownership. close, the destructor and
 * move assignment release it. Moves hand the descriptor over and mark the source closed, so each
 * descriptor is closed once.
 */
#include "dir_handle.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "path_names.h"

namespace {

const int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// True when the directory open at fd holds no entry.
bool empty_directory(int fd)
{
    // Reopens "." so that closedir closes this new descriptor, not the caller's, and reading
    // starts at the first entry.
    const int own = openat(fd, ".", kDirFlags);
    DIR *d = own >= 0 ? fdopendir(own) : nullptr;
    if (d == nullptr) {
        if (own >= 0)
            ::close(own);
        return false;
    }
    bool empty = true;
    // The loop reads the whole directory; any name other than "." and ".." makes it non-empty.
    while (const dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            empty = false;
    closedir(d);
    return empty;
}

} // namespace

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

dir_handle::dir_handle(dir_handle &&other) noexcept
    : fd_(other.fd_), st_(other.st_), path_(std::move(other.path_))
{
    // The source is left closed, so its destructor does not close the descriptor now held here.
    other.fd_ = -1;
}

dir_handle &dir_handle::operator=(dir_handle &&other) noexcept
{
    // Without this check, close() would shut the very descriptor about to be copied back.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        st_ = other.st_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

bool dir_handle::adopt(int fd, const std::string &path)
{
    close();
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISDIR(st.st_mode)) {
        // Saved before ::close, which may overwrite errno; a descriptor that is no directory
        // reports ENOTDIR.
        const int e = known ? ENOTDIR : errno;
        ::close(fd);
        errno = e;
        return false;
    }
    fd_ = fd;
    st_ = st;
    path_ = path;
    return true;
}

bool dir_handle::open(const char *path)
{
    // An empty path opens "."; adopt still records the path as given.
    const char *where = path[0] != '\0' ? path : ".";
    // With O_NOFOLLOW, a symbolic link as the last component makes the open fail with ELOOP, which
    // sends the link to the owner check below.
    int fd = ::open(where, kDirFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        // A link: followed when its owner is this user or root, and only
        // while it is still that link.
        struct stat link, again;
        if (lstat(where, &link) != 0 || !S_ISLNK(link.st_mode)
            || (link.st_uid != geteuid() && link.st_uid != 0)) {
            errno = ELOOP;
            return false;
        }
        fd = ::open(where, kDirFlags);
        // The link is checked by lstat again after the open; if its device and inode differ, the
        // name was swapped between the two steps, and the open descriptor is dropped.
        if (fd >= 0 && (lstat(where, &again) != 0 || !same_file(link, again))) {
            ::close(fd);
            errno = ELOOP;
            return false;
        }
    }
    return fd >= 0 && adopt(fd, path);
}

bool dir_handle::make_in(const dir_handle &parent, const char *name)
{
    close();
    // mkdirat fails when anything already stands at the name, so an existing entry is never taken
    // over.
    if (mkdirat(parent.fd(), name, 0700) != 0)
        return false;
    const int fd = openat(parent.fd(), name, kDirFlags | O_NOFOLLOW);
    struct stat st;
    // The checks run in order and stop at the first failure; fchmod sets 0700 regardless of umask,
    // and an entry found in the directory means it is not the one just made.
    bool ours = fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
                && fchmod(fd, 0700) == 0 && empty_directory(fd);
    if (!ours) {
        if (fd >= 0)
            ::close(fd);
        // Only an empty directory goes; anything else stays as it is.
        unlinkat(parent.fd(), name, AT_REMOVEDIR);
        errno = EPERM;
        return false;
    }
    return adopt(fd, join_path(parent.path(), std::string(name)));
}

void dir_handle::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Only the descriptor and path are reset; st_ keeps the old status, but is() needs an open
    // descriptor, so a closed handle matches nothing.
    path_.clear();
}

std::string dir_handle::via() const
{
    // For descriptor 7, this gives "/proc/self/fd/7".
    return "/proc/self/fd/" + std::to_string(fd_);
}

bool dir_handle::is(const struct stat &st) const
{
    return fd_ >= 0 && same_file(st_, st);
}
