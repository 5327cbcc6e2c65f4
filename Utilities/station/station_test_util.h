// Tests only: the station programs run as subprocesses with their console
// answers in standard input.
#ifndef STATION_TEST_UTIL_H
#define STATION_TEST_UTIL_H

#include <cstdio>
#include <string>

#include "piped_program.h"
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

#endif
