/*
 * Copies one file into a name it creates itself. The source is opened through open_input_fd, and
 * the target is made with O_EXCL and O_NOFOLLOW. Bytes move in 64 KiB blocks, then fchmod applies
 * the mode. Once the target exists, any failure unlinks it and leaves the first saved errno.
 */
#include "file_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "safe_files.h"

bool copy_file(const char *from, const char *to, mode_t mode)
{
    struct stat st;
    const int in = open_input_fd(from, &st);
    if (in < 0)
        return false;
    // The file starts at 0600, and fchmod sets the final bits later, so the umask cannot narrow
    // them.
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        close(in);
        errno = e;
        return false;
    }
    int e = 0;
    char buf[65536];
    for (;;) {
        errno = 0;
        const size_t got = read_full(in, buf, sizeof buf);
        if (got < sizeof buf && errno != 0 && errno != EINTR) {
            e = errno;
            break;
        }
        if (got > 0 && write_full(out, buf, got) != got) {
            e = errno != 0 ? errno : EIO;
            break;
        }
        // A block shorter than the buffer without an error means the source's end was reached.
        if (got < sizeof buf)
            break;
    }
    if (e == 0 && fchmod(out, mode & 07777) != 0)
        e = errno;
    if (close(out) != 0 && e == 0)
        e = errno;
    close(in);
    if (e != 0) {
        unlink(to);
        errno = e;
        return false;
    }
    return true;
}
