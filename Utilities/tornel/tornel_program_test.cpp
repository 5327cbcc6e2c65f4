// The tornel program run as a subprocess, standard input from /dev/null.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dir_listing.h"
#include "run_program.h"
#include "sac_files.h"
#include "stopped_run.h"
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

// Traces that cannot be read: a sample that does not scan (also the last
// one, after which nothing is read), bytes before the first header line
// (a UTF-16 mark, echoed escaped),
// and a reference time that is no date. Each is reported with its file and
// line and counted failed; the run goes on, converts the good trace and
// ends with 1. No output name is made from a date that does not exist.
TEST_F(Program, TracesThatCannotBeReadAreReportedWithFileAndLine)
{
    struct Case {
        const char *file;
        std::string message; // after the path
        std::function<void(SacAscii &)> change;
    };
    const Case cases[] = {
        {"1_utf16.sac", "pb to read header line 1 of @: \"\\xff\\xfe\" is not a number",
         [](SacAscii &t) { t.line[1] = "\xff\xfe      1.0 -12345 -12345 1.0 -12345"; }},
        {"2_abc.sac", "pb to read data in @ line 32: sample 7 of 10 \"abc\" is not a number",
         [](SacAscii &t) {
             t.line[31] = "1 2 3 4 5";
             t.line[32] = "6 abc 8 9 10";
             t.header_lines = 32;
             t.npts = 10;
         }},
        {"3_last.sac", "pb to read data in @ line 32: sample 10 of 10 \"12O\" is not a number",
         [](SacAscii &t) {
             t.line[31] = "1 2 3 4 5";
             t.line[32] = "6 7 8 9 12O";
             t.header_lines = 32;
             t.npts = 10;
         }},
        {"4_day.sac", " pb to read header line 15 of @: NZJDAY 400 is not a day of 2011 (1 to 365)",
         [](SacAscii &t) {
             t.year = 2011;
             t.jday = 400;
         }},
        {"5_hour.sac", " pb to read header line 15 of @: NZHOUR 99 is not an hour (0 to 23)",
         [](SacAscii &t) { t.hour = 99; }},
        {"6_year.sac", " pb to read header line 15 of @: NZYEAR -5 is not a year of 1 to 9999",
         [](SacAscii &t) { t.year = -5; }},
    };
    for (const Case &c : cases) {
        SacAscii t;
        t.samples = ramp(1, 10);
        c.change(t);
        put(c.file, "BAD", t);
    }
    put("7_good.sac", "GOOD");

    const RunResult r = run({src, out, "*.sac"});
    EXPECT_EQ(r.status, 1) << r.out;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = src + "/" + c.file;
        std::string message = c.message;
        message.replace(message.find('@'), 1, path);
        const std::string lines = trace_output(r.out, path);
        EXPECT_NE(lines.find(message + "\n"), std::string::npos) << lines;
        EXPECT_NE(lines.find(" conversion of " + path + " failed\n"), std::string::npos);
    }
    EXPECT_EQ(directory_entries(out), std::vector<std::string>{wav("GOOD")});
}

// Two traces of one station, component and minute (location codes 00 and
// 10) map to one WAV name: the first one's file, written in this run, is
// kept; the second is named with both traces and the file and counted as
// not converted in the closing line. A file of that name from an earlier
// run is replaced, as every output is.
TEST_F(Program, TwoTracesOfOneWavNameLoseNothingWithoutAWord)
{
    put("a.00.LHZ.sac", "ABC");
    SacAscii shorter;
    shorter.samples = ramp(0, 50);
    put("b.10.LHZ.sac", "ABC", shorter);
    put("c.00.LHZ.sac", "GOOD");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(out + "/" + wav("ABC"), "earlier run\n"));

    const RunResult r = run({src, out, "*.sac"});
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string a = src + "/a.00.LHZ.sac", b = src + "/b.10.LHZ.sac";
    EXPECT_NE(trace_output(r.out, a).find(" conversion done\n"), std::string::npos);
    EXPECT_NE(trace_output(r.out, b).find(" pb: " + b + " maps to the WAV file " + out + "/"
                                          + wav("ABC") + ", written in this run for " + a
                                          + ": not converted\n conversion of " + b + " failed\n"),
              std::string::npos)
        << r.out;
    // The first trace's 100 samples, not the second's 50.
    EXPECT_EQ(read_file(out + "/" + wav("ABC")).size(), 44u + 200u);
    EXPECT_EQ(read_file(out + "/" + wav("GOOD")).size(), 44u + 200u);
    const std::string tail = " 2 of 3 traces converted, 1 not converted\nend\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

// Names from the listing are echoed escaped: Latin-1 bytes, the C1 byte
// 0x9b (a terminal's CSI) and a backslash never reach the terminal as they
// stand, and the trace is converted all the same.
TEST_F(Program, ListedNamesAreEchoedEscaped)
{
    put("r\xe9s\x9b[2J\\x1b.sac", "ODD");
    const RunResult r = run({src, out, "*.sac"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string shown = src + "/r\\xe9s\\x9b[2J\\\\x1b.sac";
    EXPECT_NE(r.out.find(" file to convert-->" + shown + "\n"), std::string::npos) << r.out;
    for (char raw : {'\xe9', '\x9b'})
        EXPECT_EQ(r.out.find(raw), std::string::npos);
    EXPECT_NE(r.out.find(" 1 of 1 traces converted, 0 not converted\nend\n"), std::string::npos);
    EXPECT_TRUE(file_exists(out + "/" + wav("ODD")));
}

TEST_F(Program, WithoutTornelIniNothingIsDone)
{
    put("a.sac", "AAA");
    ASSERT_EQ(unlink((work + "/tornel.ini").c_str()), 0);
    for (bool as_directory : {false, true}) {
        SCOPED_TRACE(as_directory ? "tornel.ini a directory" : "no tornel.ini");
        if (as_directory) {
            ASSERT_EQ(mkdir((work + "/tornel.ini").c_str(), 0700), 0);
        }
        const RunResult r = run({src, out, "*"});
        EXPECT_EQ(r.status, 255);
        EXPECT_TRUE(r.out.find(std::string("pb to open tornel.ini: ")
                               + (as_directory ? "not a regular file" : "No such file or directory")
                               + "\n pb: no trace can be converted without tornel.ini, looked for in "
                               + work + "\n")
                    != std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("file to convert"), std::string::npos);
        EXPECT_FALSE(file_exists(out));
        EXPECT_TRUE(dir_entries(root.file("tmp").c_str(), nullptr, LISTING_NAMES).empty());
        EXPECT_EQ(dir_entries(work.c_str(), nullptr, LISTING_NAMES).size(), as_directory ? 1u : 0u);
    }
}

// The highest order accepted, 16, is the Butterworth filter of that order:
// through a low-pass at 5 Hz, a 6 Hz tone keeps 1/sqrt(1 + r^32) of its
// amplitude against one at 1 Hz, r the ratio of the prewarped frequencies.
TEST_F(Program, LowPassOfTheHighestOrder)
{
    const double dt = 0.01, fc = 5.0;
    SacAscii s;
    s.delta = dt;
    for (int i = 0; i < 4000; i++)
        s.samples.push_back(std::sin(2 * M_PI * 1.0 * i * dt) + std::sin(2 * M_PI * 6.0 * i * dt));
    put("lp.sac", "LP", s);
    ASSERT_TRUE(write_file(work + "/tornel.ini", "a\nb\nc\nd\n8000 rate 1 channel 0 hp_corner "
                                                 "5 lp_corner 2 hp_order 16 lp_order\n"));
    const RunResult r = run({src, out, "*"});
    ASSERT_EQ(r.status, 0) << r.out;

    const std::string b = read_file(out + "/2009_02_18_21_53_LP_Z.wav");
    ASSERT_EQ(b.size(), 44u + 8000u);
    // Amplitudes over the last 30 s, a whole number of periods of both
    // tones, long after the filter's start.
    auto amplitude = [&](double f) {
        double re = 0, im = 0;
        const int from = 1000, to = 4000;
        for (int i = from; i < to; i++) {
            const size_t at = 44 + 2 * static_cast<size_t>(i);
            const double v = static_cast<int16_t>(static_cast<uint8_t>(b[at])
                                                  | (static_cast<uint8_t>(b[at + 1]) << 8));
            re += v * std::cos(2 * M_PI * f * i * dt);
            im += v * std::sin(2 * M_PI * f * i * dt);
        }
        return 2 * std::hypot(re, im) / (to - from);
    };
    auto gain = [&](double f) {
        const double ratio = std::tan(M_PI * f * dt) / std::tan(M_PI * fc * dt);
        return 1 / std::sqrt(1 + std::pow(ratio, 32));
    };
    const double expected = gain(6.0) / gain(1.0);
    EXPECT_NEAR(amplitude(6.0) / amplitude(1.0), expected, 1e-3 * expected);
}

// A trace of n samples of a sine of k radians a sample.
SacAscii sine(double k, int n)
{
    SacAscii s;
    for (int i = 0; i < n; i++)
        s.samples.push_back(std::sin(k * i));
    return s;
}

// A file-size limit, with SIGXFSZ at its default action as a user's shell
// has it, is a write that fails: the trace is reported failed, the earlier
// WAV of that name stays byte for byte, and nothing cut is left beside it.
TEST_F(Program, FileSizeLimitFailsTheTraceAndKeepsTheEarlierWav)
{
    put("big.sac", "BIG", sine(0.01, 2000));
    ASSERT_EQ(run({src, out, "*.sac"}).status, 0);
    const auto earlier = files_in(out);
    ASSERT_EQ(earlier.size(), 1u);
    // The rerun's trace differs, and a second one has no WAV yet.
    put("big.sac", "BIG", sine(0.02, 2000));
    put("new.sac", "NEW", sine(0.03, 2000));
    const RunResult r = run_program(
        "/bin/sh", {"-c", "exec prlimit --fsize=2048 \"$0\" \"$@\"", TORNEL_EXE, src, out, "*.sac"},
        work);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const char *sta : {"BIG", "NEW"}) {
        EXPECT_NE(r.out.find(" pb to write " + out + "/" + wav(sta) + ": File too large\n"),
                  std::string::npos)
            << r.out;
    }
    EXPECT_NE(r.out.find(" conversion of " + src + "/big.sac failed\n"), std::string::npos);
    EXPECT_EQ(r.out.find("conversion done"), std::string::npos);
    EXPECT_EQ(files_in(out), earlier);
}

// A run stopped by SIGTERM, SIGINT or SIGQUIT halfway through a WAV file (the
// signal comes with its first write; 20044 bytes are to be written)
// leaves the earlier file of that name byte for byte, or none, and no file
// of its own beside it.
TEST_F(Program, StoppedRunLeavesTheEarlierWavAsItWas)
{
    put("a.sac", "AAA", sine(0.01, 10000));
    ASSERT_EQ(run({src, out, "a.sac"}).status, 0);
    const auto earlier = files_in(out);
    ASSERT_EQ(earlier.size(), 1u);
    put("a.sac", "AAA", sine(0.02, 10000));
    put("c.sac", "CCC", sine(0.03, 10000));
    const struct {
        int sig;
        const char *trace, *station;
    } cases[] = {{SIGTERM, "a.sac", "AAA"}, {SIGINT, "a.sac", "AAA"}, {SIGQUIT, "a.sac", "AAA"},
                 {SIGTERM, "c.sac", "CCC"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + " in " + c.trace);
        const StoppedRun r = run_stopped_at_write(TORNEL_EXE, {src, out, c.trace}, work,
                                                  "/dev/null", wav(c.station), 1, c.sig);
        if (!r.traced)
            GTEST_SKIP() << "no tracing here: the stop cannot be placed";
        ASSERT_TRUE(r.reached) << r.out;
        EXPECT_TRUE(WIFSIGNALED(r.wstatus) && WTERMSIG(r.wstatus) == c.sig) << r.wstatus;
        EXPECT_EQ(r.out.find("conversion done"), std::string::npos);
        EXPECT_EQ(files_in(out), earlier);
    }
}

// With TMP a shared sticky directory (as /tmp), a wkx_lst_dir.txt another
// user left there cannot be replaced: the run lists through a file of its
// own, says where, converts every trace, removes its own listing as it
// ends, and never opens, changes or removes the other user's file. tornel runs as uid 65534 (setpriv); the
// planted file, world-writable, belongs to root.
TEST_F(Program, AnotherUsersListingFileInASharedTmp)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run tornel as another user";
    put("a.sac", "AAA");
    const std::string shared = root.file("shared"), planted = shared + "/wkx_lst_dir.txt";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    for (const std::string &d : {root.path(), src, work})
        ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(write_file(planted, "planted by another user\n"));
    ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
    struct stat was;
    ASSERT_EQ(stat(planted.c_str(), &was), 0);
    // Every open, read, write, change of mode, move or removal of the file.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, planted.c_str(),
                                IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF
                                    | IN_DELETE_SELF),
              0);
    ScopedEnv shared_tmp("TMP", shared.c_str());

    const RunResult r = run_program("/usr/bin/setpriv",
                                    {"--reuid=65534", "--regid=65534", "--clear-groups",
                                     TORNEL_EXE, src, out, "*.sac"},
                                    work);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" " + planted + " cannot be replaced ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("): the listing is in " + shared + "/.wkx_lst_dir.txt."), std::string::npos)
        << r.out;
    // The run's own listing went with the run.
    EXPECT_EQ(directory_entries(shared), std::vector<std::string>{"wkx_lst_dir.txt"});
    EXPECT_TRUE(file_exists(out + "/" + wav("AAA")));
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the planted file was touched";
    close(watch);
    struct stat now;
    ASSERT_EQ(stat(planted.c_str(), &now), 0);
    EXPECT_EQ(read_file(planted), "planted by another user\n");
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_uid, 0u);
    EXPECT_EQ(now.st_mode, was.st_mode);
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
         " pb: the channel count (token 3) in tornel.ini line 6 is 2: tornel writes one channel\n"
         " pb: tornel.ini refused\n"},
        {"filter order of 2e9", {src, out, "*"},
         std::string(kIni).replace(std::string(kIni).find("4 lp_order"), 1, "2000000000"), 255,
         " pb: the low-pass order (token 11) in tornel.ini line 10 is 2000000000: it must be 0 to "
         "16\n pb: tornel.ini refused\n"},
        {"text after a corner", {src, out, "*"},
         std::string(kIni).replace(std::string(kIni).find("0 lp_corner"), 1, "1S0"), 255,
         " pb to read the low-pass corner (token 7) in tornel.ini line 8: \"1S0\" is not a number\n"
         " pb: tornel.ini refused\n"},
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
