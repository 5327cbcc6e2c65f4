// A binary trace in this machine's byte order, as most writers make them
// today: tyvold leaves it out saying what it looks like and that brolle
// reverses it, and brolle's copy is then read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/stat.h>

#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

TEST(ByteOrder, TraceInThisMachinesOrderIsNamedAndBrolleMakesItReadable)
{
    TempDir root;
    for (const char *d : {"host", "tmp", "log", "out", "work"})
        ASSERT_EQ(mkdir(root.file(d).c_str(), 0700), 0);
    ScopedEnv list_tmp("TMP", root.file("tmp").c_str());
    ScopedEnv qln_tmp("QLN_TMP", root.file("tmp").c_str());
    ScopedEnv qln_log("QLN_LOG", root.file("log").c_str());
    FixedTmpName header_dump("/tmp/flog.txt");

    SacBin trace; // NVHDR 6, big-endian as written here
    trace.fval[0] = 0.5f;
    for (int i = 0; i < 2000; i++)
        trace.samples.push_back(static_cast<float>(std::sin(2 * M_PI * 0.1 * i * 0.5)));
    const std::string big = trace.file();
    ASSERT_TRUE(write_file(root.file("host/a.sac"), reversed_words(big)));

    const auto tyvold = [&](const std::string &dir) {
        return run_program(TYVOLD_EXE,
                           {"SAC_BIN", root.file(dir), root.file("out"), "*.sac", "0", "0.5", "40"},
                           root.file("work"));
    };
    const RunResult refused = tyvold("host");
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.out.find(" a.sac skipped: NPTS is -804847616: the file looks little-endian, "
                               "this machine's byte order, and this reader takes big-endian files "
                               "(brolle reverses the byte order of such files)\n"),
              std::string::npos)
        << refused.out;

    // brolle, answered through a file on its standard input.
    ASSERT_TRUE(write_file(root.file("work/answers"),
                           root.file("host") + "\n" + root.file("big") + "\n*.sac\n"));
    const RunResult converted = run_program(
        "/bin/sh", {"-c", "exec \"$0\" < answers", BROLLE_EXE}, root.file("work"));
    EXPECT_EQ(converted.status, 0) << converted.out;
    EXPECT_EQ(read_file(root.file("big/a.sac")), big);

    const RunResult read = tyvold("big");
    EXPECT_EQ(read.out.find("skipped"), std::string::npos) << read.out;
    struct stat st;
    EXPECT_EQ(stat(root.file("out/a.sac.TF").c_str(), &st), 0) << read.out;
}

} // namespace
