// A stop that comes while a command runs: passed on to every process of
// the command, waited for, then the program's private files removed and
// the program ended by that signal. The program runs in a child of its
// own group, as a shell starts a job; the command's own child (a
// stand-in that holds on after the stop) is a grandchild.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "held_command.h"
#include "program_start.h"
#include "result_file.h"
#include "shell_command.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

// Ctrl-C (SIGINT to the program's process group, as a terminal sends it),
// and SIGINT, SIGQUIT and SIGTERM sent to the program alone: the stop
// reaches the command's grandchild, the program waits for it with its
// private file still in place, then ends by the signal with nothing left.
TEST(RunCommand, AStopWaitsForTheWholeCommandThenEndsTheProgram)
{
    const struct {
        int sig;
        bool to_group;
        const char *said;
    } cases[] = {{SIGINT, true, "INT"}, {SIGINT, false, "INT"}, {SIGQUIT, false, "QUIT"},
                 {SIGTERM, false, "TERM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.to_group ? " to the group" : " alone"));
        TempDir dir;
        HeldCommand held(dir.path());
        ASSERT_TRUE(held.ready());
        ASSERT_TRUE(write_file(dir.file("held.sh"), HeldCommand::script));
        const std::string out = dir.file("out.txt"), final = dir.file("res.txt");
        fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            const struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            for (int sig : {SIGINT, SIGQUIT, SIGTERM})
                signal(sig, SIG_DFL);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
            held.in_child();
            program_start();
            result_file r;
            fputs("half", r.open(final.c_str()));
            fflush(r.stream());
            // The interpreter runs the stand-in as a child of its own.
            const int rc = run_command(("sh " + dir.file("held.sh") + "; echo after").c_str());
            printf("went on: %d\n", rc);
            exit(0);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        // While the command holds on, the program waits, its private file
        // still there.
        const HeldCommand::Stop seen = held.stop(pid, c.sig, c.to_group, [&] {
            EXPECT_EQ(entries_starting(dir.path(), ".res.txt.").size(), 1u);
        }, &status);
        ASSERT_TRUE(seen.started) << read_file(out);
        EXPECT_EQ(seen.said, c.said);
        EXPECT_TRUE(seen.waited) << "the program ended before its command";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        EXPECT_FALSE(contains(read_file(out), "went on")) << read_file(out);
        EXPECT_TRUE(entries_starting(dir.path(), ".").empty());
        EXPECT_FALSE(file_exists(final));
    }
}

} // namespace
