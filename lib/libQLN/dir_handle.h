// A directory reached through one descriptor, opened once: every later step
// inside it is made relative to the descriptor, so that renaming or
// replacing the directory's name (another user's work in a directory they
// can write) never redirects what a run does there.
#ifndef QLN_DIR_HANDLE_H
#define QLN_DIR_HANDLE_H

#include <string>
#include <sys/stat.h>

class dir_handle {
public:
    dir_handle() = default;
    dir_handle(const dir_handle &) = delete;
    dir_handle &operator=(const dir_handle &) = delete;
    dir_handle(dir_handle &&other) noexcept;
    dir_handle &operator=(dir_handle &&other) noexcept;
    ~dir_handle() { close(); }

    // Opens the directory at path. A symbolic link at its last component
    // is followed only when it is this user's or root's (and still the
    // same link once followed): a link another user planted is refused.
    // False, with nothing open and the reason in errno (ELOOP: a link of
    // another user; ENOTDIR), otherwise.
    bool open(const char *path);

    // Makes the directory `name` (mode 0700) in parent and opens it; true
    // only when what stands at the name once opened is a directory of this
    // user, of mode 0700 and empty: the one just made. Otherwise, false
    // with errno set (EPERM when something else took its place); an empty
    // directory left at the name is removed.
    bool make_in(const dir_handle &parent, const char *name);

    // Takes an open directory descriptor (owned from now on); false with
    // errno set when fd is no directory.
    bool adopt(int fd, const std::string &path);

    void close();

    int fd() const { return fd_; }
    const struct stat &status() const { return st_; }
    bool is_open() const { return fd_ >= 0; }
    // The path it was opened by, for messages.
    const std::string &path() const { return path_; }
    // A path that reaches the directory through its descriptor
    // ("/proc/self/fd/<n>"), for code that opens files by path.
    std::string via() const;
    // True when st is the status of this very directory.
    bool is(const struct stat &st) const;

private:
    int fd_ = -1;
    struct stat st_ {};
    std::string path_;
};

// True when the two statuses are those of one file.
bool same_file(const struct stat &a, const struct stat &b);

#endif
