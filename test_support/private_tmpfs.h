// Tests only: code run in a child process that sees a small tmpfs of its own
// at a chosen directory (a mount namespace private to the child), to give a
// program a full disk or a /tmp that no other process shares.
#ifndef QLN_PRIVATE_TMPFS_H
#define QLN_PRIVATE_TMPFS_H

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Exit status, whether the tmpfs was mounted, and what the child wrote to
// standard output and error.
struct TmpfsRun {
    int status = -1;
    bool mounted = false;
    std::string out;
};

// Forks a child that mounts a fresh tmpfs of `size` ("4k", "64k") at dir,
// then calls fn(mounted) with standard input from /dev/null and standard
// output and error going back to the caller through a pipe (never a file, so
// that a file-size limit set by fn does not touch them). fn returns the
// child's exit status or replaces the child (exec). mounted is false when
// the mount cannot be made here (no privilege, no namespaces): fn then
// skips or takes another way.
inline TmpfsRun with_private_tmpfs(const std::string &dir, const char *size,
                                   const std::function<int(bool mounted)> &fn)
{
    TmpfsRun r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string options = std::string("size=") + size;
        const bool mounted = unshare(CLONE_NEWNS) == 0
                             && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                             && mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
        // The first byte tells the parent whether the mount was made.
        if (write(fds[1], mounted ? "M" : "N", 1) != 1)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        const int status = fn(mounted);
        fflush(stdout);
        _exit(status);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    char buf[4096];
    bool first = true;
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const char *p = buf;
        if (first) {
            r.mounted = buf[0] == 'M';
            p++;
            first = false;
        }
        r.out.append(p, static_cast<size_t>(n - (p - buf)));
    }
    close(fds[0]);
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    return r;
}

#endif
