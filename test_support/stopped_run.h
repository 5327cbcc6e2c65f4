// Tests only: a program stopped by a signal at a point the test chooses,
// not after a sleep: just before its n-th write to a file whose path holds
// a given text (a result half written); and a program run under a
// file-size limit with SIGXFSZ at its default action, as a user's shell
// starts it.
#ifndef QLN_STOPPED_RUN_H
#define QLN_STOPPED_RUN_H

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_temp_dir.h"

namespace stopped_run_detail {

// In the child: signals at their default action and unblocked (a test run
// in the background would otherwise pass SIGINT on ignored), no core dump,
// standard
// input from input_path ("" = /dev/null), standard output and error into
// out_path and err_path, then program with args in cwd; with trace set,
// traced by the parent from a stop just before the program starts.
[[noreturn]] inline void exec_child(const std::string &program,
                                    const std::vector<std::string> &args, const std::string &cwd,
                                    const std::string &input_path, const std::string &out_path,
                                    const std::string &err_path, bool trace = false)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGPIPE})
        signal(sig, SIG_DFL);
    // A stop by SIGQUIT dumps no core into the test's directories.
    const struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int in = open(input_path.empty() ? "/dev/null" : input_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0)
        _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (int fd : {in, out, err})
        if (fd > STDERR_FILENO)
            close(fd);
    if (trace) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(126);
        raise(SIGSTOP);
    }
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

} // namespace stopped_run_detail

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

// Runs program with args in cwd (standard input from `input`, a file path,
// "" for /dev/null; output and error into files of cwd, read back and
// removed) and sends sig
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
    if (pid == 0)
        stopped_run_detail::exec_child(program, args, cwd, input, out_path, err_path, true);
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

// Exit status (-1 when not a normal exit; wstatus kept), standard output
// and error of program run with args in cwd under a file-size limit of
// limit bytes, SIGXFSZ at its default action as a user's shell has it;
// standard input from input_path ("" for /dev/null). Standard output and
// error come back through pipes, which no file-size limit touches.
struct LimitedRun {
    int status = -1;
    int wstatus = 0;
    std::string out, err;
};

inline LimitedRun run_with_file_size_limit(const std::string &program,
                                           const std::vector<std::string> &args,
                                           const std::string &cwd, const std::string &input_path,
                                           rlim_t limit)
{
    LimitedRun r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const struct rlimit rl = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(127);
        stopped_run_detail::exec_child(program, args, cwd, input_path,
                                       "/dev/fd/" + std::to_string(out[1]),
                                       "/dev/fd/" + std::to_string(err[1]));
    }
    close(out[1]);
    close(err[1]);
    struct pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *text[2] = {&r.out, &r.err};
    for (int open_ends = pid > 0 ? 2 : 0; open_ends > 0;) {
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; i++) {
            if (p[i].fd < 0 || p[i].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0) {
                text[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(p[i].fd);
                p[i].fd = -1;
                open_ends--;
            }
        }
    }
    for (const pollfd &q : p)
        if (q.fd >= 0)
            close(q.fd);
    if (pid > 0 && waitpid(pid, &r.wstatus, 0) == pid && WIFEXITED(r.wstatus))
        r.status = WEXITSTATUS(r.wstatus);
    return r;
}

#endif
