// Tests only: what a piece of code prints on standard output or error.
#ifndef QLN_CAPTURED_OUTPUT_H
#define QLN_CAPTURED_OUTPUT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace captured_detail {

// Runs fn between start and finish of a capture of `stream`, flushed
// before and after, so nothing buffered is lost or misplaced.
template <typename F>
std::string run(FILE *stream, void (*start)(), std::string (*finish)(), F fn)
{
    fflush(stream);
    start();
    fn();
    fflush(stream);
    return finish();
}

} // namespace captured_detail

// Runs fn and returns what it printed on standard output.
template <typename F>
std::string captured(F fn)
{
    return captured_detail::run(stdout, testing::internal::CaptureStdout,
                                testing::internal::GetCapturedStdout, fn);
}

// The same for standard error.
template <typename F>
std::string captured_stderr(F fn)
{
    return captured_detail::run(stderr, testing::internal::CaptureStderr,
                                testing::internal::GetCapturedStderr, fn);
}

#endif
