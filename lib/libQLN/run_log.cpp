#include "run_log.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fatal.h"
#include "safe_files.h"
#include "shown_name.h"
#include "text_fields.h"

namespace {

// Longest line the writer keeps; the rest of a longer line is cut.
const int kLogLine = 399;

// A log kept open between lines.
struct open_log {
    std::string path;
    int fd;
};

bool keep_logs = false;
std::vector<open_log> kept_logs;

// The log at path opened for appending, or the end of the run.
// Non-blocking, so that a FIFO planted at the name is refused (no reader)
// or seen as no regular file, never waited on.
int open_log_file(const char *path)
{
    const int fd =
        open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        qln_fatal(" pb to open :%s: not a regular file\n", shown_name(path).c_str());
    }
    if (fd < 0) {
        const int error = errno;
        qln_fatal(" pb to open :%s: %s\n", shown_name(path).c_str(), open_failure(error));
    }
    return fd;
}

// The end of the run after " pb to write <path>: <reason>".
[[noreturn]] void write_failed(const char *path, int error)
{
    print_write_failure(path, error);
    qln_fatal("%s", "");
}

} // namespace

void log_appendv(const char *path, const char *format, va_list ap)
{
    char line[kLogLine + 1];
    const int n = vsnprintf(line, sizeof line, format, ap);
    const size_t len = n < 0 ? 0 : (n > kLogLine ? kLogLine : static_cast<size_t>(n));
    if (!keep_logs) {
        const int fd = open_log_file(path);
        const bool written = append_whole(fd, line, len);
        const int error = errno;
        if (!written)
            write_failed(path, error);
        if (close(fd) != 0)
            write_failed(path, errno);
        return;
    }
    int fd = -1;
    for (const open_log &l : kept_logs)
        if (l.path == path)
            fd = l.fd;
    if (fd < 0) {
        fd = open_log_file(path);
        kept_logs.push_back({path, fd});
    }
    if (!append_whole(fd, line, len))
        write_failed(path, errno);
}

void log_keep_open(bool keep)
{
    keep_logs = keep;
    if (keep)
        return;
    std::vector<open_log> logs;
    logs.swap(kept_logs);
    const char *failed = nullptr;
    int error = 0;
    for (const open_log &l : logs)
        if (close(l.fd) != 0 && failed == nullptr) {
            error = errno;
            failed = l.path.c_str();
        }
    if (failed != nullptr)
        write_failed(failed, error);
}

void log_append(const char *path, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    log_appendv(path, format, ap);
    va_end(ap);
}

bool word_in_file(const char *word, const char *path)
{
    FILE *f = open_input(path);
    if (f == nullptr) {
        const int error = errno;
        qln_fatal("pb to open :%s: %s\n", printable_text(path).c_str(), open_failure(error));
    }
    skip_byte_order_mark(f);
    std::string w;
    bool found = false;
    for (;;) {
        const int c = fgetc(f);
        if (c != EOF && !isspace(c)) {
            w.push_back(static_cast<char>(c));
            continue;
        }
        if (!w.empty() && w == word) {
            found = true;
            break;
        }
        w.clear();
        if (c == EOF)
            break;
    }
    fclose(f);
    return found;
}
