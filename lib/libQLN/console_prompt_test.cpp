// Answers to a repeated prompt: read as console_read_line reads them, with
// the prompt flushed only when the program is about to wait for input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stdio_ext.h>

#include "console_prompt.h"
#include "test_temp_dir.h"

namespace {

TEST(ConsolePrompt, AnswersFromAFileFlushOnlyBeforeAWait)
{
    TempDir dir;
    const std::string answers = dir.file("answers.txt");
    const std::string out = dir.file("out.txt");
    ASSERT_TRUE(write_file(answers, "12 34\r\nsecond\n" + std::string(300, 'x') + "\nlast"));
    EXPECT_EXIT(
        {
            if (freopen(answers.c_str(), "r", stdin) == nullptr
                || freopen(out.c_str(), "w", stdout) == nullptr)
                exit(100);
            static char out_buf[4096];
            setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
            char buf[260];
            int bad = 0;
            // Nothing read yet: the prompt goes out before the read.
            fputs("p1", stdout);
            bad |= (console_read_answer(buf, sizeof buf) != 5 || strcmp(buf, "12 34") != 0) << 0;
            bad |= (__fpending(stdout) != 0) << 1;
            // The next lines are already in stdin's buffer: nothing is written.
            fputs("p2", stdout);
            bad |= (console_read_answer(buf, sizeof buf) != 6 || strcmp(buf, "second") != 0) << 2;
            bad |= (console_read_answer(buf, sizeof buf) != 259
                    || std::string(buf) != std::string(259, 'x'))
                   << 3;
            bad |= (__fpending(stdout) != 2) << 4;
            // A last line without its line end, then end of input: the
            // reads may wait, so the prompt goes out first.
            bad |= (console_read_answer(buf, sizeof buf) != 4 || strcmp(buf, "last") != 0) << 5;
            bad |= (__fpending(stdout) != 0) << 6;
            bad |= (console_read_answer(buf, sizeof buf) != 0 || buf[0] != '\0') << 7;
            exit(bad);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(out), "p1p2");
}

} // namespace
