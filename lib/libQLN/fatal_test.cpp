#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "captured_output.h"
#include "exit_output.h"
#include "fatal.h"
#include "test_temp_dir.h"

namespace {

// The message as it stands, output flushed (also what was printed before
// it, unterminated), status 255; with standard input at end of file the
// key wait returns at once.
TEST(FatalDeathTest, MessageThenStatus255)
{
    TempDir dir;
    EXPECT_EQ(output_of_exit(dir.file("a.txt"),
                             [] {
                                 printf("before ");
                                 qln_fatal(" pb to read %s (%d)\n", "x.sac", 3);
                             }),
              "before  pb to read x.sac (3)\n");
    EXPECT_EQ(output_of_exit(dir.file("b.txt"), [] { qln_fatal("no line end %d", 7); }),
              "no line end 7");
    EXPECT_EQ(output_of_exit(dir.file("c.txt"), [] { qln_fatal_after_key("%s\n", "stop"); }),
              "stop\n");
}

jmp_buf g_back;
int g_hooked = 0;

void take_back()
{
    g_hooked++;
    longjmp(g_back, 1);
}

// A hook that does not return takes the give-up back, after the message.
TEST(Fatal, HookRunsAfterTheMessage)
{
    qln_set_fatal_hook(take_back);
    g_hooked = 0;
    const std::string out = captured([] {
        for (int i = 1; i <= 2; i++)
            if (setjmp(g_back) == 0)
                qln_fatal("gone %d\n", i);
    });
    qln_set_fatal_hook(nullptr);
    EXPECT_EQ(g_hooked, 2);
    EXPECT_EQ(out, "gone 1\ngone 2\n");
}

} // namespace
