#include "program_start.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "stop_cleanup.h"

namespace {

// Why a flush of standard output failed, 0 when none has.
int flush_failure = 0;

// A run whose results are in place says so after the failure, and ends
// with the status it declared for them.
void check_at_exit()
{
    if (standard_output_delivered())
        return;
    std::string message;
    int status = 0;
    if (stop_cleanup_results_placed(&message, &status)) {
        fprintf(stderr, " %s\n", message.c_str());
        _exit(status);
    }
    _exit(255);
}

} // namespace

void keep_standard_descriptors()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        // open() takes the lowest free number: this very fd, as the ones
        // below it are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

int flush_standard_output()
{
    errno = 0;
    const int r = fflush(stdout);
    if (r != 0 && errno != 0)
        flush_failure = errno;
    return r;
}

int standard_output_delivered()
{
    const bool lost = ferror(stdout) != 0;
    errno = 0;
    bool ok = fflush(stdout) == 0 && !lost;
    int reason = errno != 0 ? errno : flush_failure;
    // The descriptor is closed too: some file systems report a failed
    // write only then. Later writes to stdout fail quietly.
    const int fd = dup(STDOUT_FILENO);
    if (fd >= 0) {
        if (close(fd) != 0 && errno != EINTR) {
            ok = false;
            reason = errno;
        }
    }
    if (ok || reason == EPIPE)
        return 1;
    fprintf(stderr, " pb to write standard output: %s\n",
            reason != 0 ? strerror(reason) : "part of it was lost");
    return 0;
}

void program_start()
{
    keep_standard_descriptors();
    signal(SIGXFSZ, SIG_IGN);
    // Registered first, so that it runs last, after every other exit
    // routine has printed what it prints.
    atexit(check_at_exit);
    stop_cleanup_install();
}
