// What a run that gives up leaves behind, tried on KORMA itself: its
// private files and directories go with it, even with every descriptor
// used.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "run_program.h"
#include "test_temp_dir.h"

namespace {

// The hidden entries under dir, one level of sub-directories included.
std::vector<std::string> hidden_under(const std::string &dir)
{
    std::vector<std::string> found;
    for (const std::string &n : directory_entries(dir)) {
        const std::string path = dir + "/" + n;
        if (n[0] == '.')
            found.push_back(path);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            for (const std::string &m : entries_starting(path, "."))
                found.push_back(path + "/" + m);
    }
    return found;
}

// KORMA on the example event with few descriptors (12 down to 8: the run
// then gives up where its next file cannot be opened): however it ends,
// its staging directories and private files go with it, and at least one
// of these runs gives up (255) after making them.
TEST(Leftovers, AGiveUpWithNoDescriptorLeftRemovesTheRunsDirectories)
{
    TempDir work;
    ASSERT_EQ(symlink((std::string(QLN_SOURCE_DIR) + "/examples").c_str(),
                      work.file("examples").c_str()),
              0);
    for (const char *d : {"build-example", "build-example/run", "build-example/run/tmp"})
        ASSERT_EQ(mkdir(work.file(d).c_str(), 0700), 0);
    ScopedEnv cfg("TOLVACFGDIR", "examples/config");
    ScopedEnv qln_tmp("QLN_TMP", "build-example/run/tmp"), tmp("TMP", "build-example/run/tmp");
    bool gave_up = false;
    for (int limit = 12; limit >= 8; limit--) {
        SCOPED_TRACE(limit);
        RunOptions opt;
        opt.timeout = 300;
        // Descriptors a test runner leaves open are closed first: KORMA
        // gets the same ones wherever the test runs.
        const std::string wrapper = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n "
                                    + std::to_string(limit) + " && exec \"$0\" \"$@\"";
        const RunResult r = run_program_with(
            "/bin/sh",
            {"-c", wrapper, KORMA_EXE, "SAC_ASCII", "examples/event/data", "15/06/2011",
             "10:12:30", "-21.30", "-174.80", "25", "*.LHZ.*", "tonga"},
            work.path(), opt);
        gave_up = gave_up || r.status == 255;
        EXPECT_EQ(hidden_under(work.file("build-example/run")), std::vector<std::string>());
        EXPECT_EQ(hidden_under(work.file("build-example/run/results")), std::vector<std::string>());
    }
    EXPECT_TRUE(gave_up);
}

} // namespace
