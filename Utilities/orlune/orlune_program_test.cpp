// The orlune program run as a subprocess: answers from /dev/null, a pipe or
// a closed standard input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "orlune_test_util.h"
#include "run_program.h"
#include "test_temp_dir.h"

namespace {

struct Program : ::testing::Test {
    TempDir root;
    std::string work;
    ScopedEnv tmp{"TMP", nullptr};

    void SetUp() override
    {
        work = root.file("work");
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(root.file("tmp").c_str(), 0700), 0);
        setenv("TMP", root.file("tmp").c_str(), 1);
    }

    // A response file named `name` in work/dir (created when missing).
    void put(const std::string &dir, const std::string &name, const RespText &resp)
    {
        mkdir((work + "/" + dir).c_str(), 0700);
        ASSERT_TRUE(write_file(work + "/" + dir + "/" + name, resp.text()));
    }

    // orlune with standard input from /dev/null.
    RunResult run() { return checked(run_program(ORLUNE_EXE, {}, work)); }
    // orlune with `answers` through a pipe.
    RunResult run_piped(const std::string &answers)
    {
        return checked(run_program("/bin/sh", {"-c", "printf '%s' \"$1\" | \"$0\"", ORLUNE_EXE, answers},
                                   work));
    }
    // orlune with standard input closed.
    RunResult run_closed()
    {
        return checked(run_program("/bin/sh", {"-c", "exec \"$0\" <&-", ORLUNE_EXE}, work));
    }
    static RunResult checked(RunResult r)
    {
        EXPECT_EQ(r.err, ""); // every message goes to standard output
        return r;
    }
    std::string modulus(const std::string &rel) const { return read_file(work + "/" + rel); }
};

// A broadband vertical given in Hz.
RespText kono()
{
    RespText r;
    r.type = 'B';
    r.A0 = 6.0077e7;
    r.zeros = {{0, 0}, {0, 0}};
    r.poles = {{-5.9e-3, 5.9e-3}, {-5.9e-3, -5.9e-3}, {-3.9, 0}, {-8.1, 9.2}, {-8.1, -9.2}};
    return r;
}

// The same station's long-period channel, with a dated end of validity.
RespText kono_lh()
{
    RespText r = kono();
    r.channel = "LHZ";
    r.end = "2005,001,00:00:00";
    return r;
}

TEST_F(Program, EmptyAnswersTakeTheDefaults)
{
    put("Resp", "RESP.XX.KONO.00.BHZ", kono());
    put("Resp", "RESP.XX.KONO.00.LHZ", kono_lh());
    const RunResult r = run();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Directory containing Response files ? (default:Resp)\n"), std::string::npos);
    EXPECT_NE(r.out.find(" srep: fselect:*.*\n"), std::string::npos);
    EXPECT_NE(r.out.find(" 0 RESP.XX.KONO.00.BHZ \n 1 RESP.XX.KONO.00.LHZ \nenter to continue\n"),
              std::string::npos);
    EXPECT_NE(r.out.find(" -> to_read:Resp/RESP.XX.KONO.00.BHZ\n"), std::string::npos);
    EXPECT_NE(r.out.find(" KONO BHZ Fe:0.000000 Norm freq: 0.020000 debut:1989 241 fin: 2999 999\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("A0 : 1.4902E+10  Nbr ZEROS : 2 Nbr POLES : 5\n"), std::string::npos);
    EXPECT_NE(r.out.find(" end of program\n ***** 2 files written *****\n"), std::string::npos);

    const ModulusTable bh(modulus("Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"));
    EXPECT_EQ(bh.header, "#Freq_Hz\tRESP.XX.KONO.00.BHZ_1989_241_2999_999");
    ASSERT_EQ(bh.rows.size(), 250u);
    EXPECT_TRUE(bh.well_formed);
    EXPECT_EQ(bh.rows.front().first, 0.001);
    EXPECT_EQ(bh.rows.back().first, 40.0);
    const ModulusTable lh(modulus("Modul/RESP.XX.KONO.00.LHZ_1989_241_2005_001.txt"));
    EXPECT_EQ(lh.rows.size(), 250u);
    EXPECT_EQ(lh.rows.back().first, 0.5);
}

TEST_F(Program, AnswersThroughAPipeOrAClosedInput)
{
    put("Resp", "RESP.XX.KONO.00.BHZ", kono());
    put("Resp", "RESP.XX.KONO.00.LHZ", kono_lh());
    put("in", "RESP.XX.KONO.00.BHZ", kono());
    put("in", "RESP.XX.KONO.00.LHZ", kono_lh());

    RunResult r = run_piped("in\nout\n*.LHZ\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" srep:*.LHZ fselect:*.LHZ\n"), std::string::npos);
    EXPECT_NE(r.out.find("***** 1 files written *****"), std::string::npos);
    EXPECT_TRUE(file_exists(work + "/out/RESP.XX.KONO.00.LHZ_1989_241_2005_001.txt"));
    EXPECT_FALSE(file_exists(work + "/out/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"));
    EXPECT_FALSE(file_exists(work + "/Modul"));

    // Fewer answers than prompts: the rest are empty.
    r = run_piped("in\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(file_exists(work + "/Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"));

    r = run_closed();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" srep: fselect:*.*\n"), std::string::npos);
    EXPECT_NE(r.out.find("***** 2 files written *****"), std::string::npos);
}

// With standard input closed, the wait after a row that does not scan must
// not read from the response file (which would take its descriptor): a
// table longer than one stdio buffer loses no row.
TEST_F(Program, WaitWithClosedInputLeavesTheResponseWhole)
{
    RespText big = kono();
    big.type = 'A';
    big.poles.clear();
    for (int i = 1; i <= 100; i++)
        big.poles.emplace_back(-i, 0.0);
    big.line[24] = "B053F10-13     0  junk";
    put("Resp", "RESP.XX.KONO.00.BHZ", big);
    ASSERT_GT(big.text().size(), 8192u);
    const RunResult r = run_closed();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find(" pb to read"), r.out.rfind(" pb to read")) << r.out;
    EXPECT_NE(r.out.find(" pb to read zero \n"), std::string::npos);
    EXPECT_NE(r.out.find(" -1.000000E+02 0.000000E+00\n end of reading poles"), std::string::npos);
}

TEST_F(Program, ARefusedFileEndsTheBatch)
{
    const struct {
        const char *what;
        std::function<void(RespText &)> change;
        const char *message;
    } cases[] = {
        {"101 poles", [](RespText &t) { t.npoles = 101; },
         " pb to read Resp/RESP.XX.BBBB.00.BHZ: 2 zeros and 101 poles (at most 100 each)\n"},
        {"A0 of 0", [](RespText &t) { t.A0 = 0.0; }, "pb to read\n"},
        {"nan A0", [](RespText &t) { t.line[18] = RespText::at("B053F07", 51, "NaN"); },
         " pb to read Resp/RESP.XX.BBBB.00.BHZ: A0 or the normalisation frequency is not a "
         "finite number\n"},
        {"nan pole", [](RespText &t) { t.line[28] = "B053F15-18     0  nan  0.0  0.0  0.0"; },
         " pb to read Resp/RESP.XX.BBBB.00.BHZ: a zero or pole is not a finite number\n"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        work = dir.path();
        RespText bad = kono();
        c.change(bad);
        put("Resp", "RESP.XX.AAAA.00.BHZ", kono());
        put("Resp", "RESP.XX.BBBB.00.BHZ", bad);
        put("Resp", "RESP.XX.CCCC.00.BHZ", kono());
        const RunResult r = run();
        EXPECT_EQ(r.status, 255) << c.what;
        const size_t at = r.out.find(c.message);
        EXPECT_NE(at, std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(r.out.find("files written"), std::string::npos) << c.what;
        EXPECT_EQ(r.out.find("to_read:Resp/RESP.XX.CCCC"), std::string::npos) << c.what;
        EXPECT_EQ(ModulusTable(modulus("Modul/RESP.XX.AAAA.00.BHZ_1989_241_2999_999.txt")).rows.size(),
                  250u)
            << c.what;
        EXPECT_FALSE(file_exists(work + "/Modul/RESP.XX.BBBB.00.BHZ_1989_241_2999_999.txt")) << c.what;
        EXPECT_FALSE(file_exists(work + "/Modul/RESP.XX.CCCC.00.BHZ_1989_241_2999_999.txt")) << c.what;
    }
}

TEST_F(Program, ABandlessChannelInheritsOrIsRefused)
{
    RespText eh = kono();
    eh.channel = "EHZ";
    put("Resp", "RESP.XX.KONO.00.BHZ", kono());
    put("Resp", "RESP.XX.KONO.00.EHZ", eh);
    RunResult r = run();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(ModulusTable(modulus("Modul/RESP.XX.KONO.00.EHZ_1989_241_2999_999.txt")).rows.back().first,
              40.0);

    r = run_piped("\n\n*.EHZ\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" pb to read Resp/RESP.XX.KONO.00.EHZ: no frequency band for channel EHZ"),
              std::string::npos)
        << r.out;
}

TEST_F(Program, UnsafeOrOverlongAnswersAreRefused)
{
    put("Resp", "RESP.XX.KONO.00.BHZ", kono());
    const struct {
        std::string answers, message;
    } cases[] = {
        {"\n\n*;touch x\n", " listing of Resp refused\n"},
        {std::string(300, 'd') + "\n", " pb: answer longer than 259 characters\n"},
        {"\n\n" + std::string(64, '*') + "\n", " pb: answer longer than 63 characters\n"},
    };
    for (const auto &c : cases) {
        const RunResult r = run_piped(c.answers);
        EXPECT_EQ(r.status, 255) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_FALSE(file_exists(work + "/x"));
    }
    EXPECT_FALSE(file_exists(work + "/Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"));
}

TEST_F(Program, UnreadableResponseOrUncreatableModulus)
{
    put("Resp", "RESP.XX.KONO.00.BHZ", kono());
    ASSERT_EQ(mkdir((work + "/Modul").c_str(), 0700), 0);
    // The modulus path taken by a directory.
    ASSERT_EQ(mkdir((work + "/Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt").c_str(), 0700), 0);
    RunResult r = run();
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" pb to open Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt\n"),
              std::string::npos)
        << r.out;

    // A response file that cannot be read (no permission; skipped as root).
    if (geteuid() != 0) {
        chmod((work + "/Resp/RESP.XX.KONO.00.BHZ").c_str(), 0);
        r = run();
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.out.find(" pb to read Resp/RESP.XX.KONO.00.BHZ\n"), std::string::npos) << r.out;
    }
}

} // namespace
