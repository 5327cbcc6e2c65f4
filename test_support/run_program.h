// Tests only: a program run as a subprocess, and death-test helpers.
#ifndef QLN_RUN_PROGRAM_H
#define QLN_RUN_PROGRAM_H

#include <cstdio>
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
    std::string out, err;
};

// Runs program with args in directory cwd, standard input from /dev/null,
// standard output and error into files of cwd; the environment is the
// test's own.
inline RunResult run_program(const std::string &program, const std::vector<std::string> &args,
                             const std::string &cwd)
{
    RunResult r;
    const std::string out_path = cwd + "/stdout.txt";
    const std::string err_path = cwd + "/stderr.txt";
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    remove(out_path.c_str());
    remove(err_path.c_str());
    return r;
}

#endif
