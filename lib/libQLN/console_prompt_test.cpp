// Answers to a repeated prompt: read as console_read_line reads them; the
// prompt flushed before every read that can wait (a pipe), never before a
// read of a regular file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "console_prompt.h"
#include "test_temp_dir.h"

namespace {

// Bytes standard output has written to its file so far.
long written()
{
    struct stat st;
    return fstat(fileno(stdout), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

const std::string kAnswers = "12 34\r\nsecond\n" + std::string(300, 'x') + "\nlast";

// In a child: standard input from in (a regular file) or from a pipe
// holding the same answers, standard output fully buffered into out. Reads
// the four answers after a prompt each and ends with 0 when every answer
// is right and standard output had written after[i] bytes once read i was
// done, else with 1 and the faults on standard error.
void answer_all(bool from_pipe, const long after[4], const std::string &in,
                const std::string &out)
{
    if (from_pipe) {
        // Every answer is in the pipe and its writer closed: no read waits,
        // but standard input cannot tell.
        int fd[2];
        if (pipe(fd) != 0
            || write(fd[1], kAnswers.data(), kAnswers.size())
                   != static_cast<ssize_t>(kAnswers.size())
            || close(fd[1]) != 0 || dup2(fd[0], STDIN_FILENO) != STDIN_FILENO)
            exit(100);
    } else if (freopen(in.c_str(), "r", stdin) == nullptr) {
        exit(100);
    }
    if (freopen(out.c_str(), "w", stdout) == nullptr)
        exit(100);
    static char out_buf[4096];
    setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
    const std::string want[] = {"12 34", "second", std::string(259, 'x'), "last"};
    std::string faults;
    char buf[260];
    for (int i = 0; i < 4; i++) {
        fprintf(stdout, "p%d", i);
        const int n = console_read_answer(buf, sizeof buf);
        if (n != static_cast<int>(want[i].size()) || buf != want[i])
            faults += " answer " + std::to_string(i) + " '" + buf + "'";
        if (written() != after[i])
            faults += " " + std::to_string(written()) + " bytes written at read "
                      + std::to_string(i);
    }
    if (console_read_answer(buf, sizeof buf) != 0 || buf[0] != '\0')
        faults += " an answer after the last";
    fputs(faults.c_str(), stderr);
    exit(faults.empty() ? 0 : 1);
}

TEST(ConsolePrompt, PromptFlushedBeforeEachReadUnlessFromARegularFile)
{
    const struct {
        bool from_pipe;
        long after[4]; // bytes of standard output written at each read
    } cases[] = {
        {false, {0, 0, 0, 0}},
        {true, {2, 4, 6, 8}},
    };
    for (const auto &c : cases) {
        TempDir dir;
        const std::string in = dir.file("answers.txt");
        const std::string out = dir.file("out.txt");
        ASSERT_TRUE(write_file(in, kAnswers));
        EXPECT_EXIT(answer_all(c.from_pipe, c.after, in, out), testing::ExitedWithCode(0), "")
            << (c.from_pipe ? "pipe" : "regular file");
        EXPECT_EQ(read_file(out), "p0p1p2p3") << (c.from_pipe ? "pipe" : "regular file");
    }
}

} // namespace
