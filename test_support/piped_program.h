// Tests only: a program run with its standard output on a pipe, answered
// while it runs, and what it has written so far, read without blocking the
// test for ever.
#ifndef QLN_PIPED_PROGRAM_H
#define QLN_PIPED_PROGRAM_H

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// Starts program with args in directory cwd, standard input from in_fd (a
// pipe's read end or a terminal; the caller closes its own copy) and
// standard output on a new pipe whose read end goes to *out_fd. The child
// gets SIGALRM after 20 s. The test's other pipe ends must be opened
// close-on-exec (pipe2 with O_CLOEXEC), or the child would hold them open.
// Returns the child's pid, -1 when it cannot be started.
inline pid_t start_program(const std::string &program, const std::vector<std::string> &args,
                           const std::string &cwd, int in_fd, int *out_fd)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0 || dup2(in_fd, STDIN_FILENO) < 0
            || dup2(out[1], STDOUT_FILENO) < 0)
            _exit(127);
        alarm(20);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    *out_fd = out[0];
    if (pid < 0)
        close(out[0]);
    return pid;
}

// Reads from fd, appending to text, until text holds `end`; waits at most
// 20 s in all. False when the time is up or the pipe closes first.
inline bool read_until(int fd, std::string &text, const std::string &end)
{
    for (int waited = 0; text.find(end) == std::string::npos; waited++) {
        struct pollfd p = {fd, POLLIN, 0};
        if (waited >= 200 || poll(&p, 1, 100) < 0)
            return false;
        if (p.revents == 0)
            continue;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        text.append(buf, static_cast<size_t>(n));
    }
    return true;
}

#endif
