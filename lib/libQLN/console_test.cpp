#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "console.h"
#include "run_program.h"
#include "test_temp_dir.h"
#include "captured_output.h"
#include "shell_command.h"

namespace {

// Answers read from a file, as from a script: nothing is discarded, line
// ends are dropped, an over-long answer is cut and its line skipped, and end
// of input is the empty answer.
TEST(Console, AnswersFromAFileThenEndOfInput)
{
    TempDir dir;
    const std::string answers = dir.file("answers.txt");
    ASSERT_TRUE(write_file(answers, "*.bin\r\n\nfirst" + std::string(300, 'x') + "\nlast"));
    EXPECT_EXIT(
        {
            if (freopen(answers.c_str(), "r", stdin) == nullptr)
                exit(2);
            char buf[260];
            int bad = 0;
            bad += console_read_line(buf, sizeof buf) != 5 || strcmp(buf, "*.bin") != 0;
            bad += console_read_line(buf, sizeof buf) != 0 || buf[0] != '\0';
            bad += console_read_line(buf, sizeof buf) != 259
                   || std::string(buf) != "first" + std::string(254, 'x');
            bad += console_read_line(buf, sizeof buf) != 4 || strcmp(buf, "last") != 0;
            bad += console_read_line(buf, sizeof buf) != 0 || buf[0] != '\0';
            console_wait_key();
            exit(bad);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Console, KeyWaitReturnsAtEndOfInput)
{
    EXPECT_EXIT(on_stderr([] {
                    console_wait_key();
                    console_wait_key();
                    exit(7);
                }),
                testing::ExitedWithCode(7), "");
}

// A pause reads nothing from a pipe: the line waiting there is the answer
// to the next prompt, and a pipe held open with nothing more in it does
// not hold the pause.
TEST(Console, KeyWaitReadsNothingFromAPipe)
{
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0 || write(fds[1], "answer\n", 7) != 7
                || dup2(fds[0], STDIN_FILENO) < 0)
                exit(2);
            alarm(20); // a pause that waited would never end
            console_wait_key();
            char buf[16];
            const int n = console_read_line(buf, sizeof buf);
            exit(n == 6 && strcmp(buf, "answer") == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ShellCommand, OnlyPlainPathsReachTheInterpreter)
{
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"/data/RES_2009_02_18_21_53_kermadec/Mm_R_result.txt", true},
        {"res/a-b+c,d@e=f:g.txt", true},
        {"", false},
        {"-n", false},
        {"a b", false},
        {"a;rm x", false},
        {"$(id)", false},
        {"a`id`", false},
        {"a|b", false},
        {"a>b", false},
        {"a*", false},
        {"a?", false},
        {"~/x", false},
        {"a'b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_path_text(c.text), c.ok) << c.text;
}

TEST(ShellCommand, ShowFilePrintsThePlainPathOnly)
{
    TempDir dir;
    const std::string f = dir.file("Mm_R_result.txt");
    ASSERT_TRUE(write_file(f, "R result\n"));
    int status = -2;
    EXPECT_EQ(captured([&] { status = show_file(f.c_str()); }), "R result\n");
    EXPECT_EQ(status, 0);
    const std::string marker = dir.file("marker");
    const std::string evil = f + ";touch " + marker;
    EXPECT_EQ(captured([&] { status = show_file(evil.c_str()); }), "");
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(file_exists(marker));
}

} // namespace
