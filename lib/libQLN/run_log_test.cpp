#include <gtest/gtest.h>

#include <string>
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
                  " pb to open :" + path + "\n");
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
}

} // namespace
