// Tests only: a program run as a subprocess, and death-test helpers.
#ifndef QLN_RUN_PROGRAM_H
#define QLN_RUN_PROGRAM_H

#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_temp_dir.h"

// Runs fn with standard output sent to standard error, where a death
// test's matcher looks, and standard input at end of file.
inline void on_stderr(const std::function<void()> &fn)
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (freopen("/dev/null", "r", stdin) == nullptr)
        return;
    fn();
}

// Exit status, standard output and standard error of a program run.
struct RunResult {
    int status = -1;
    int signal = 0; // the signal that ended the run, 0 when it exited
    std::string out, err;
};

// How a program is started besides its arguments: what standard input
// holds (a file of that text; /dev/null when empty), or a pipe whose
// writing end stays open for the whole run (nothing more is written), and
// which of descriptors 0, 1 and 2 are closed before it starts. A run still
// going after timeout seconds (0: no limit) is killed and gets status -2:
// a hang fails the test instead of stopping the suite.
struct RunOptions {
    std::string input;
    bool input_held_open = false;
    bool closed[3] = {false, false, false};
    int timeout = 0;
    std::string capture_dir; // where stdout.txt, stderr.txt, stdin.txt go ("": cwd)
    // A file standard output goes to in place of the capture ("/dev/full").
    std::string stdout_to;
};

// Runs program with args in directory cwd, standard output and error into
// files of cwd (unless closed); the environment is the test's own.
inline RunResult run_program_with(const std::string &program, const std::vector<std::string> &args,
                                  const std::string &cwd, const RunOptions &opt)
{
    RunResult r;
    const std::string &capture = opt.capture_dir.empty() ? cwd : opt.capture_dir;
    const std::string out_path = capture + "/stdout.txt";
    const std::string err_path = capture + "/stderr.txt";
    const std::string in_path = capture + "/stdin.txt";
    if (!opt.input.empty() && !opt.input_held_open && !write_file(in_path, opt.input))
        return r;
    int held[2] = {-1, -1};
    if (opt.input_held_open && pipe(held) != 0)
        return r;
    if (opt.input_held_open && write(held[1], opt.input.data(), opt.input.size())
                                   != static_cast<ssize_t>(opt.input.size()))
        return r;
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        const int in = opt.input_held_open ? held[0]
                       : opt.input.empty() ? open("/dev/null", O_RDONLY)
                                           : open(in_path.c_str(), O_RDONLY);
        const int out = opt.stdout_to.empty()
                            ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                            : open(opt.stdout_to.c_str(), O_WRONLY);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (int fd : {in, out, err, held[1]})
            if (fd > STDERR_FILENO)
                close(fd);
        for (int fd = 0; fd <= 2; fd++)
            if (opt.closed[fd])
                close(fd);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (held[0] >= 0)
        close(held[0]);
    int wstatus = 0;
    pid_t done = 0;
    for (int tenths = 0; pid > 0 && done == 0; tenths++) {
        if (opt.timeout > 0 && tenths >= opt.timeout * 10) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            r.status = -2;
            break;
        }
        done = waitpid(pid, &wstatus, opt.timeout > 0 ? WNOHANG : 0);
        if (done == 0)
            usleep(100000);
    }
    if (done == pid && WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    if (done == pid && WIFSIGNALED(wstatus))
        r.signal = WTERMSIG(wstatus);
    if (held[1] >= 0)
        close(held[1]);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    remove(out_path.c_str());
    remove(err_path.c_str());
    remove(in_path.c_str());
    return r;
}

// Runs program with args in directory cwd, standard input from /dev/null,
// standard output and error into files of cwd; the environment is the
// test's own.
inline RunResult run_program(const std::string &program, const std::vector<std::string> &args,
                             const std::string &cwd)
{
    return run_program_with(program, args, cwd, RunOptions());
}

#endif
