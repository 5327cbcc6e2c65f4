// Tests only: what a piece of code prints on standard output or error.
#ifndef QLN_CAPTURED_OUTPUT_H
#define QLN_CAPTURED_OUTPUT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Runs fn and returns what it printed on standard output (flushed before
// and after, so nothing buffered is lost or misplaced).
template <typename F>
std::string captured(F fn)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The same for standard error.
template <typename F>
std::string captured_stderr(F fn)
{
    fflush(stderr);
    testing::internal::CaptureStderr();
    fn();
    fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

#endif
