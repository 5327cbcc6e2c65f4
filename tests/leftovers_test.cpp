// What runs leave behind when they fail or are killed, tried on the
// programs themselves: a run that gives up removes its private files and
// directories, even with every descriptor used; the private files a run
// killed outright left beside a result are removed by the next run that
// writes it, and a live run's are not.
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

#include "model_files.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"
#include "text_lines.h"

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

// A program run on inputs of its own in a fresh working directory.
struct Case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
    std::string input;                // standard input
    std::vector<std::string> outputs; // result files or directories, relative to the work directory
};

// Each program writes its results twice. Before the second run, beside each
// result lie a private file a killed run left (this user's, free), one a
// live run holds (its lock taken), and one of another name: the second
// run removes the first only.
TEST(Leftovers, AKilledRunsPrivateFilesGoWithTheNextRunThatWritesTheResult)
{
    TempDir root;
    ScopedEnv tmp{"TMP", nullptr}, qln_tmp{"QLN_TMP", nullptr}, qln_log{"QLN_LOG", nullptr};
    for (const char *d : {"tmp", "log", "sac", "bin", "resp", "work"})
        mkdir(root.file(d).c_str(), 0700);
    setenv("TMP", root.file("tmp").c_str(), 1);
    setenv("QLN_TMP", root.file("tmp").c_str(), 1);
    setenv("QLN_LOG", root.file("log").c_str(), 1);
    SacAscii s;
    s.scale = 1e6;
    for (int k = 0; k < 2000; k++)
        s.samples.push_back(std::sin(2 * M_PI * 0.05 * k) + 0.3 * std::sin(0.7 * k));
    ASSERT_TRUE(write_file(root.file("sac/2009.049.21.28.G.KONO.00.LHZ.SAC"), s.text()));
    SacBin b;
    for (int k = 0; k < 200; k++)
        b.samples.push_back(static_cast<float>(k % 97));
    ASSERT_TRUE(write_file(root.file("bin/2009.049.21.28.G.KONO.00.LHZ.SAC"), b.file()));
    RespFile resp;
    resp.A0 = 2.0;
    resp.zeros = {{0, 0}};
    resp.poles = {{-0.1, 0.1}, {-0.1, -0.1}};
    ASSERT_TRUE(write_file(root.file("resp/RESP.G.KONO.00.LHZ"), resp.text()));
    const std::string w = root.file("work");
    ASSERT_TRUE(write_file(w + "/tornel.ini", "tornel settings\n-\n-\n-\n8000 rate\n1 channel\n"
                                              "0 hp_corner\n0 lp_corner\n2 hp_order\n4 lp_order\n"));
    std::string xy;
    for (int i = 0; i < 50; i++)
        xy += std::to_string(10 + i * 0.1) + " " + std::to_string(3.5 + 0.001 * i) + "\n";
    ASSERT_TRUE(write_file(w + "/xy.txt", xy));

    const Case cases[] = {
        {"tornel", TORNEL_EXE, {root.file("sac"), "wav", "*"}, "", {"wav"}},
        {"tyvold",
         TYVOLD_EXE,
         {"SAC_ASCII", root.file("sac"), "tf", "*", "0", "0.1", "300"},
         "",
         // The grid, colour table and script are renamed out of tyvold's
         // own directory, never written beside their names.
         {"tf", "../log"}},
        {"orlune", ORLUNE_EXE, {}, root.file("resp") + "\nmod\n*\n", {"mod"}},
        {"brolle", BROLLE_EXE, {}, root.file("bin") + "\nsac\n*\n", {"sac"}},
        {"curdon", CURDON_EXE, {"NON_REGULAR", "0.01", "xy.txt"}, "", {"xy.txt_interp"}},
        {"morrit", MORRIT_EXE, {"xy.txt", "3"}, "", {"xy.txt_estim"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions opt;
        opt.input = c.input;
        opt.timeout = 120;
        ASSERT_EQ(run_program_with(c.exe, c.args, w, opt).status == 255, false);
        // Every result file, and beside each the three private files.
        std::vector<std::string> results;
        for (const std::string &o : c.outputs) {
            struct stat st;
            ASSERT_EQ(stat((w + "/" + o).c_str(), &st), 0) << o;
            if (!S_ISDIR(st.st_mode)) {
                results.push_back(w + "/" + o);
                continue;
            }
            for (const std::string &n : directory_entries(w + "/" + o))
                results.push_back(w + "/" + o + "/" + n);
        }
        std::vector<std::string> dead, kept;
        std::vector<int> held;
        for (const std::string &path : results) {
            const size_t slash = path.rfind('/');
            const std::string dir = path.substr(0, slash), name = path.substr(slash + 1);
            dead.push_back(dir + "/." + name + ".Dead01");
            kept.push_back(dir + "/." + name + ".Live01");
            kept.push_back(dir + "/." + name + "x.Dead01");
            for (const std::string &p : {dead.back(), kept[kept.size() - 2], kept.back()})
                ASSERT_TRUE(write_file(p, "left\n"));
            const int fd = open(kept[kept.size() - 2].c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
        const RunResult again = run_program_with(c.exe, c.args, w, opt);
        for (int fd : held)
            close(fd);
        EXPECT_NE(again.status, 255) << again.out;
        for (const std::string &p : dead)
            EXPECT_FALSE(file_exists(p)) << p;
        for (const std::string &p : kept) {
            EXPECT_TRUE(file_exists(p)) << p;
            remove(p.c_str());
        }
    }
}

} // namespace
