#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exit_output.h"
#include "run_log.h"
#include "test_temp_dir.h"

namespace {

// Each call appends its line whole; a longer line is cut at 399 characters.
TEST(RunLog, AppendsLineByLine)
{
    TempDir t;
    const std::string log = t.file("run.log");
    log_append(log.c_str(), "%s %d\n", "first", 1);
    log_append(log.c_str(), "second\n");
    log_append(log.c_str(), "%s", std::string(500, 'x').c_str());
    EXPECT_EQ(read_file(log), "first 1\nsecond\n" + std::string(399, 'x'));
}

// A link planted at the log's name, or a FIFO there, ends the run with the
// open message: the link's target keeps its bytes and nothing waits.
TEST(RunLog, NeverWritesThroughALinkOrIntoAFifo)
{
    TempDir t;
    const std::string victim = t.file("victim"), link = t.file("link.log"),
                      fifo = t.file("fifo.log");
    ASSERT_TRUE(write_file(victim, "kept\n"));
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {link, fifo}) {
        EXPECT_EQ(output_of_exit(t.file("out.txt"), [&] { log_append(path.c_str(), "line\n"); }),
                  " pb to open :" + path
                      + (path == link ? ": a symbolic link\n" : ": No such device or address\n"));
    }
    EXPECT_EQ(read_file(victim), "kept\n");
}

TEST(RunLog, WholeWordsOfAListFile)
{
    TempDir t;
    const std::string list = t.file("bad.txt");
    ASSERT_TRUE(write_file(list, "KONO  ANMO\r\nLONGSTATIONNAME\n\tX"));
    EXPECT_TRUE(word_in_file("ANMO", list.c_str()));
    EXPECT_TRUE(word_in_file("LONGSTATIONNAME", list.c_str()));
    EXPECT_TRUE(word_in_file("X", list.c_str()));
    EXPECT_FALSE(word_in_file("KON", list.c_str()));
    EXPECT_FALSE(word_in_file("ANMO2", list.c_str()));
    // A byte-order mark is no part of the first word.
    ASSERT_TRUE(write_file(list, "\xEF\xBB\xBFKONO ANMO\n"));
    EXPECT_TRUE(word_in_file("KONO", list.c_str()));
}

// Keeps the logs open for the scope of a test.
struct KeptLogs {
    KeptLogs() { log_keep_open(true); }
    ~KeptLogs() { log_keep_open(false); }
};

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
        EXPECT_EQ(out, " pb to open :" + path
                           + (path == link ? ": a symbolic link\n" : ": No such device or address\n"));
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
    EXPECT_EQ(out, " pb to write " + log + ": File too large\n");
    const std::string written = read_file(log);
    EXPECT_EQ(written.substr(0, 100), std::string(99, 'a') + "\n");
    EXPECT_LE(written.size(), 150u);
}

} // namespace
