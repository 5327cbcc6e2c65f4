#include "result_file.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_names.h"
#include "stop_cleanup.h"

namespace {

// Six characters that make a private name: a process's own sequence,
// scrambled, so that names differ between runs and between files.
std::string random_suffix()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t state = 0;
    if (state == 0)
        state = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(time(nullptr))
                ^ reinterpret_cast<uintptr_t>(&state) ^ 0x9e3779b97f4a7c15ULL;
    std::string s(6, 'x');
    for (char &c : s) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = chars[state % (sizeof chars - 1)];
    }
    return s;
}

} // namespace

int result_file::create(const char *final_path)
{
    discard();
    struct stat st;
    bool replaces = false;
    if (lstat(final_path, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
            return -1;
        }
        replaces = true;
    } else if (errno != ENOENT) {
        return -1;
    }
    const std::string final(final_path);
    const size_t slash = final.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = final.substr(0, name) + "." + final.substr(name) + ".";
    // No stop between the file's creation and its registration: a stop
    // then would leave it behind.
    sigset_t stops, old;
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &old);
    int fd = -1;
    std::string path;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        path = stem + random_suffix();
        // A new file: 0666 under the umask, as any output; one that
        // replaces a file takes that file's mode below.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    replaces ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd >= 0)
        handle_ = stop_cleanup_add(path.c_str());
    const int e = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd < 0) {
        errno = e;
        return -1;
    }
    if (replaces)
        fchmod(fd, st.st_mode & 07777);
    final_ = final;
    private_ = path;
    fd_ = fd;
    return fd;
}

FILE *result_file::open(const char *final_path, const char *mode)
{
    if (create(final_path) < 0)
        return nullptr;
    file_ = fdopen(fd_, mode);
    if (file_ == nullptr) {
        const int e = errno;
        discard();
        errno = e;
        return nullptr;
    }
    fd_ = -1;
    return file_;
}

int result_file::open_fd(const char *final_path)
{
    return create(final_path);
}

int result_file::commit()
{
    if (private_.empty())
        return 0;
    bool ok = true;
    if (file_ != nullptr) {
        ok = ferror(file_) == 0;
        ok = fflush(file_) == 0 && ok;
        ok = fclose(file_) == 0 && ok;
        file_ = nullptr;
    } else if (fd_ >= 0) {
        ok = close(fd_) == 0;
        fd_ = -1;
    }
    ok = ok && rename(private_.c_str(), final_.c_str()) == 0;
    if (!ok) {
        printf(" pb to write %s\n", final_.c_str());
        discard();
        return 0;
    }
    stop_cleanup_release(handle_);
    handle_ = -1;
    private_.clear();
    return 1;
}

void result_file::discard()
{
    if (file_ != nullptr)
        fclose(file_);
    else if (fd_ >= 0)
        close(fd_);
    file_ = nullptr;
    fd_ = -1;
    if (!private_.empty())
        unlink(private_.c_str());
    stop_cleanup_release(handle_);
    handle_ = -1;
    private_.clear();
}
