// The tornel program run as a subprocess, standard input from /dev/null.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

const char kIni[] = "tornel settings\nline 2\nline 3\nline 4\n"
                    "8000 rate\n1 channel\n0 hp_corner\n0 lp_corner\n2 hp_order\n4 lp_order\n";

struct Program : ::testing::Test {
    TempDir root;
    std::string src, out, work;
    ScopedEnv tmp{"TMP", nullptr};

    void SetUp() override
    {
        src = root.file("src");
        out = root.file("out");
        work = root.file("work");
        for (const std::string &d : {src, work, root.file("tmp")})
            ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
        setenv("TMP", root.file("tmp").c_str(), 1);
        ASSERT_TRUE(write_file(work + "/tornel.ini", kIni));
    }

    RunResult run(const std::vector<std::string> &args)
    {
        RunResult r = run_program(TORNEL_EXE, args, work);
        EXPECT_EQ(r.err, "");
        return r;
    }

    // A trace of station sta (its WAV name 2009_02_18_21_53_<sta>_Z.wav).
    void put(const std::string &name, const std::string &sta, SacAscii s = SacAscii())
    {
        s.station = sta;
        if (s.samples.empty())
            s.samples = ramp(-40, 100);
        ASSERT_TRUE(write_file(src + "/" + name, s.text()));
    }

    static std::string wav(const std::string &sta) { return "2009_02_18_21_53_" + sta + "_Z.wav"; }

    std::map<std::string, std::string> contents(const std::vector<std::string> &names) const
    {
        std::map<std::string, std::string> m;
        for (const std::string &n : names)
            m[n] = read_file(src + "/" + n);
        return m;
    }
};

// The lines tornel printed for the trace at path: from its " file to
// convert-->" line up to the next one.
std::string trace_output(const std::string &all, const std::string &path)
{
    const std::string mark = " file to convert-->";
    const size_t from = all.find(mark + path + "\n");
    if (from == std::string::npos)
        return "";
    const size_t to = all.find(mark, from + 1);
    return all.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST_F(Program, EachFailedTraceIsReportedAndTheNextStillConverts)
{
    SacAscii short_block;
    short_block.samples = ramp(1, 150);
    short_block.npts = 300;
    put("1_short.sac", "SHORT", short_block);
    SacAscii no_scan;
    no_scan.samples = ramp(1, 20);
    no_scan.samples[7] = 0;
    put("2_noscan.sac", "NOSCAN", no_scan);
    std::string text = read_file(src + "/2_noscan.sac");
    text.replace(text.rfind("              0"), 15, "          1.2.x");
    ASSERT_TRUE(write_file(src + "/2_noscan.sac", text));
    put("3_full.sac", "FULL");
    put("4_good.sac", "GOOD");
    // Listed, but its path does not fit tornel's 255 characters: refused.
    const std::string long_name = "0_" + std::string(240, 'n') + ".sac";
    put(long_name, "LONG");
    // An existing destination keeps its mode; a planted link to a device
    // that fails every write is not written through.
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_EQ(chmod(out.c_str(), 0750), 0);
    ASSERT_EQ(symlink("/dev/full", (out + "/" + wav("FULL")).c_str()), 0);
    const std::vector<std::string> inputs = {"1_short.sac", "2_noscan.sac", "3_full.sac",
                                             "4_good.sac"};
    const auto before = contents(inputs);

    const RunResult r = run({src, out, "*.sac"});
    EXPECT_EQ(r.status, 1) << r.out;
    const struct {
        const char *file, *message;
    } failed[] = {{"1_short.sac", "pb to read data in "},
                  {"2_noscan.sac", "pb to read data in "},
                  {"3_full.sac", "pb to open:"}};
    for (const auto &f : failed) {
        SCOPED_TRACE(f.file);
        const std::string path = src + "/" + f.file;
        const std::string lines = trace_output(r.out, path);
        EXPECT_NE(lines.find(f.message), std::string::npos) << lines;
        EXPECT_NE(lines.find(" conversion of " + path + " failed\n"), std::string::npos);
        EXPECT_EQ(lines.find("conversion done"), std::string::npos);
    }
    EXPECT_NE(r.out.find(" pb: the path " + src + "/" + long_name
                         + " is longer than 255 characters: not converted\n"),
              std::string::npos);
    EXPECT_FALSE(file_exists(out + "/" + wav("LONG")));
    EXPECT_FALSE(file_exists(out + "/" + wav("SHORT")));
    EXPECT_FALSE(file_exists(out + "/" + wav("NOSCAN")));
    char target[64] = {0};
    EXPECT_EQ(readlink((out + "/" + wav("FULL")).c_str(), target, sizeof target - 1), 9);
    EXPECT_STREQ(target, "/dev/full");

    const std::string good = trace_output(r.out, src + "/4_good.sac");
    EXPECT_NE(good.find(" conversion done\n"), std::string::npos) << good;
    EXPECT_EQ(read_file(out + "/" + wav("GOOD")).size(), 44u + 200u);
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "end\n");

    EXPECT_EQ(contents(inputs), before);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(Program, MissingIniFailsEveryTraceWithoutWritingIt)
{
    ASSERT_EQ(unlink((work + "/tornel.ini").c_str()), 0);
    put("a.sac", "AAA");
    const RunResult r = run({src, out, "*"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("pb to open tornel.ini\n"), std::string::npos);
    EXPECT_NE(r.out.find(" pb: no WAV header for 100 samples, 0 channel(s), 0 samples/s, 0 bits\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" conversion of " + src + "/a.sac failed\n"), std::string::npos);
    EXPECT_EQ(r.out.find("conversion done"), std::string::npos);
    EXPECT_FALSE(file_exists(out + "/" + wav("AAA")));
}

TEST_F(Program, WriteFailureIsAFailedConversionAndLeavesNoFile)
{
    // Files of this process may not grow past 2048 bytes (as on a full
    // disk, writes fail), and going past the limit is not fatal.
    SacAscii big;
    big.samples = ramp(0, 2000);
    put("big.sac", "BIG", big);
    const RunResult r = run_program(
        "/bin/bash",
        {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"", TORNEL_EXE, src, out, "*.sac"},
        work);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" pb to write " + out + "/" + wav("BIG") + "\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" conversion of " + src + "/big.sac failed\n"), std::string::npos);
    EXPECT_EQ(r.out.find("conversion done"), std::string::npos);
    EXPECT_FALSE(file_exists(out + "/" + wav("BIG")));
}

TEST_F(Program, NewDestinationIsCreatedUnderTheUmask)
{
    put("a.sac", "AAA");
    const mode_t mask = umask(022);
    umask(mask);
    const RunResult r = run({src, out, "*"});
    EXPECT_EQ(r.status, 0) << r.out;
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u & ~mask);
    EXPECT_TRUE(file_exists(out + "/" + wav("AAA")));
}

TEST_F(Program, RunsThatEndBeforeAnyTrace)
{
    put("a.sac", "AAA");
    ASSERT_TRUE(write_file(root.file("plain"), "x"));
    const std::string too_long = src + "/" + std::string(250, 'd');
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string ini;
        int status;
        std::string message;
    };
    const std::string ini2 = std::string(kIni).replace(std::string(kIni).find("1 channel"), 1, "2");
    const Case cases[] = {
        {"two arguments", {src, out}, kIni, 255,
         "\n\n usage: tornel SOURCE_DIR DEST_DIR SELECT\n\n"},
        {"argument too long", {src, too_long, "*"}, kIni, 255,
         "DEST_DIR is longer than 255 characters"},
        {"empty source", {"", out, "*"}, kIni, 255, " pb: SOURCE_DIR is empty\n"},
        {"two channels asked", {src, out, "*"}, ini2, 255,
         "asks for 2 channels: tornel writes one channel"},
        {"destination is a file", {src, root.file("plain"), "*"}, kIni, 255,
         " pb to create the directory " + root.file("plain")},
        {"pattern an interpreter acts on", {src, out, "*;rm"}, kIni, 255, " listing refused: "},
        {"nothing matches", {src, out, "*.none"}, kIni, 0, " number of files: 0 for *.none\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_file(work + "/tornel.ini", c.ini));
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("conversion"), std::string::npos);
        EXPECT_FALSE(file_exists(out + "/" + wav("AAA")));
    }
}

} // namespace
