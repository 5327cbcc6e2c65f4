// Tests only: the station programs run as subprocesses with their console
// answers in standard input.
#ifndef STATION_TEST_UTIL_H
#define STATION_TEST_UTIL_H

#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "run_program.h"
#include "test_temp_dir.h"

// Runs program (no arguments) in cwd with standard input read from a file
// holding `input`. The shell in between only redirects the input and sets
// limits: a program that prompts for ever is killed (CPU time, output
// size) and fails the test instead of stopping the suite.
inline RunResult run_with_input(const std::string &program, const std::string &cwd,
                                const std::string &input)
{
    const std::string in_path = cwd + "/stdin.txt";
    if (!write_file(in_path, input))
        return RunResult();
    RunResult r = run_program(
        "/bin/sh", {"-c", "ulimit -t 20 && ulimit -f 20000 && exec \"$0\" < stdin.txt", program},
        cwd);
    remove(in_path.c_str());
    return r;
}

// Reads from fd until text holds `end`, waiting at most 20 s in all.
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
