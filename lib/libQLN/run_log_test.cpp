#include "run_log.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exit_output.h"
#include "test_temp_dir.h"

namespace {

// Keeps the logs open for the scope of a test.
struct KeptLogs {
    KeptLogs() { log_keep_open(true); }
    ~KeptLogs() { log_keep_open(false); }
};

} // namespace

TEST(RunLog, KeptOpenEveryLineIsInTheFileWhenWritten)
{
    TempDir dir;
    const std::string a = dir.file("run.log");
    const std::string b = dir.file("debug.log");
    ASSERT_TRUE(write_file(a, "earlier\n"));
    {
        KeptLogs keep;
        log_append(a.c_str(), "one %d\n", 1);
        EXPECT_EQ(read_file(a), "earlier\none 1\n");
        log_append(b.c_str(), "%s\n", std::string(500, 'b').c_str());
        log_append(a.c_str(), "two\n");
        EXPECT_EQ(read_file(a), "earlier\none 1\ntwo\n");
        EXPECT_EQ(read_file(b), std::string(399, 'b'));
        // Another writer's line lands between ours, not under it.
        FILE *other = fopen(a.c_str(), "a");
        ASSERT_NE(other, nullptr);
        fputs("other\n", other);
        fclose(other);
        log_append(a.c_str(), "three\n");
        EXPECT_EQ(read_file(a), "earlier\none 1\ntwo\nother\nthree\n");
    }
    // Closed: the next line opens the file anew, so a removed log starts again.
    ASSERT_EQ(remove(a.c_str()), 0);
    log_append(a.c_str(), "after\n");
    EXPECT_EQ(read_file(a), "after\n");
}

TEST(RunLog, KeptOpenRefusesALinkAndAFifo)
{
    TempDir dir;
    const std::string victim = dir.file("victim.txt");
    const std::string link = dir.file("link.log");
    const std::string fifo = dir.file("fifo.log");
    ASSERT_TRUE(write_file(victim, "v\n"));
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {link, fifo}) {
        const std::string out = output_of_exit(dir.file("out.txt"), [&] {
            log_keep_open(true);
            log_append(path.c_str(), "x\n");
        });
        EXPECT_EQ(out, " pb to open :" + path + "\n");
    }
    EXPECT_EQ(read_file(victim), "v\n");
}

TEST(RunLog, KeptOpenWriteFailureEndsTheRun)
{
    TempDir dir;
    const std::string log = dir.file("run.log");
    // A file size limit makes the second line fail as a full disk would.
    const std::string out = output_of_exit(dir.file("out.txt"), [&] {
        signal(SIGXFSZ, SIG_IGN);
        log_keep_open(true);
        log_append(log.c_str(), "%s\n", std::string(99, 'a').c_str());
        struct rlimit lim = {150, 150};
        setrlimit(RLIMIT_FSIZE, &lim);
        log_append(log.c_str(), "%s\n", std::string(99, 'b').c_str());
        _exit(0);
    });
    EXPECT_EQ(out, " pb to write " + log + "\n");
    const std::string written = read_file(log);
    EXPECT_EQ(written.substr(0, 100), std::string(99, 'a') + "\n");
    EXPECT_LE(written.size(), 150u);
}
