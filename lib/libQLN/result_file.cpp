#include "result_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_names.h"
#include "stop_cleanup.h"

namespace {

mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

int result_file::create(const char *final_path)
{
    discard();
    struct stat st;
    mode_t mode = new_file_mode();
    if (lstat(final_path, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
            return -1;
        }
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return -1;
    }
    const std::string final(final_path);
    const size_t name = final.rfind('/') == std::string::npos ? 0 : final.rfind('/') + 1;
    std::string tmpl = final.substr(0, name) + "." + final.substr(name) + ".XXXXXX";
    const int fd = mkostemp(&tmpl[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    fchmod(fd, mode);
    final_ = final;
    private_ = tmpl;
    fd_ = fd;
    handle_ = stop_cleanup_add(private_.c_str());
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
