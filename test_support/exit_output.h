// Tests only: what a routine prints before it ends the run with status -1.
#ifndef QLN_EXIT_OUTPUT_H
#define QLN_EXIT_OUTPUT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "test_temp_dir.h"

// Runs fn in a death test with standard output sent to the file `out` and
// standard input at end of file; expects status -1 (255) and returns the
// bytes printed.
inline std::string output_of_exit(const std::string &out, const std::function<void()> &fn)
{
    EXPECT_EXIT(
        {
            if (freopen(out.c_str(), "w", stdout) == nullptr ||
                freopen("/dev/null", "r", stdin) == nullptr)
                _exit(3);
            fn();
        },
        testing::ExitedWithCode(255), "");
    return read_file(out);
}

#endif
