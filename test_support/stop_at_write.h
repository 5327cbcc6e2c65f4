// Tests only: a program stopped by a signal at a point the test chooses,
// not after a sleep: just before its n-th write to a file whose path holds
// a given text (a result half written). The program runs traced (ptrace)
// up to that write; then the signal is sent and the program is let go, so
// that it meets the signal as a user's kill or Ctrl-C would.
#ifndef QLN_STOP_AT_WRITE_H
#define QLN_STOP_AT_WRITE_H

#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_temp_dir.h"

// How the run ended: traced is false when tracing is not allowed here (the
// test then skips); reached tells whether the chosen write came (the signal
// was sent); wstatus is the raw wait status; out and err what the program
// printed.
struct StoppedRun {
    bool traced = false;
    bool reached = false;
    int wstatus = 0;
    std::string out, err;
};

// Runs program with args in cwd (standard input from `input`, a file path;
// output and error into files of cwd, read back and removed) and sends sig
// when it is about to write for the nth time (from 1) to a file whose path
// holds path_part.
inline StoppedRun run_stopped_at_write(const std::string &program,
                                       const std::vector<std::string> &args,
                                       const std::string &cwd, const std::string &input,
                                       const std::string &path_part, int nth, int sig)
{
    StoppedRun r;
    const std::string out_path = cwd + "/stdout.txt", err_path = cwd + "/stderr.txt";
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (chdir(cwd.c_str()) != 0 || in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (int fd : {in, out, err})
            if (fd > STDERR_FILENO)
                close(fd);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(126);
        raise(SIGSTOP);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0)
        return r;
    int st = 0;
    if (waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st)) {
        r.wstatus = st;
        return r;
    }
    r.traced = true;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           reinterpret_cast<void *>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL
                                    | PTRACE_O_TRACEEXEC));
    int count = 0;
    long pass_on = 0; // a signal the program received, handed on to it
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void *>(pass_on)) != 0)
            break;
        pass_on = 0;
        if (waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st))
            break;
        const int stop = WSTOPSIG(st);
        if (stop == SIGTRAP || stop == SIGSTOP)
            continue; // the exec, or the stop before it
        if (stop != (SIGTRAP | 0x80)) {
            pass_on = stop;
            continue;
        }
        struct __ptrace_syscall_info info;
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void *>(sizeof info), &info)
                <= 0
            || info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        const long nr = static_cast<long>(info.entry.nr);
        if (nr != SYS_write && nr != SYS_writev && nr != SYS_pwrite64)
            continue;
        char link[PATH_MAX] = {0};
        const std::string fd_path = "/proc/" + std::to_string(pid) + "/fd/"
                                    + std::to_string(static_cast<int>(info.entry.args[0]));
        if (readlink(fd_path.c_str(), link, sizeof link - 1) <= 0
            || std::string(link).find(path_part) == std::string::npos || ++count < nth)
            continue;
        // Queued while the program is held; it meets the signal once let go.
        r.reached = true;
        kill(pid, sig);
        ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        break;
    }
    // The final end (after the detach, or when the program ended traced).
    while (!WIFEXITED(st) && !WIFSIGNALED(st)) {
        if (waitpid(pid, &st, 0) != pid)
            break;
        if (WIFSTOPPED(st))
            ptrace(PTRACE_CONT, pid, nullptr,
                   reinterpret_cast<void *>(static_cast<long>(WSTOPSIG(st) == SIGTRAP
                                                                  ? 0
                                                                  : WSTOPSIG(st))));
    }
    r.wstatus = st;
    if (WIFEXITED(st) && WEXITSTATUS(st) == 126)
        r.traced = false;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    remove(out_path.c_str());
    remove(err_path.c_str());
    return r;
}

#endif
