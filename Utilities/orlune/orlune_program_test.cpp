// The orlune program run as a subprocess: answers from /dev/null, a pipe or
// a closed standard input.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "orlune_test_util.h"
#include "run_program.h"
#include "stopped_run.h"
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

    // Trailing blanks are no part of an answer, in each alike: the same
    // directories and pattern, no directory "out2  " made.
    r = run_piped("in \t\nout2  \n*.LHZ \n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" srep:*.LHZ fselect:*.LHZ\n"), std::string::npos);
    EXPECT_TRUE(file_exists(work + "/out2/RESP.XX.KONO.00.LHZ_1989_241_2005_001.txt"));
    EXPECT_FALSE(file_exists(work + "/out2  "));

    // Fewer answers than prompts: the rest are empty.
    r = run_piped("in\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(file_exists(work + "/Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"));

    r = run_closed();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" srep: fselect:*.*\n"), std::string::npos);
    EXPECT_NE(r.out.find("***** 2 files written *****"), std::string::npos);
}

// A refused row far into a file (past the first stdio buffer), read with
// standard input closed: the refusal counts every line and the wait after
// it returns at once.
TEST_F(Program, RowRefusedPastTheFirstBufferWithClosedInput)
{
    RespText big = kono();
    big.type = 'A';
    big.poles.clear();
    for (int i = 1; i <= 100; i++)
        big.poles.emplace_back(-i, 0.0);
    // Zeros at lines 25 and 26 (from 1), the poles from 29: pole 99 at 128.
    big.line[127] = "B053F15-18    99  junk";
    put("Resp", "RESP.XX.KONO.00.BHZ", big);
    ASSERT_GT(big.text().size(), 8192u);
    const RunResult r = run_closed();
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_NE(r.out.find(" -9.900000E+01 0.000000E+00\nB053F15-18    99  junk\n pb to read pole \n"
                         " pb to read Resp/RESP.XX.KONO.00.BHZ line 128: pole 99 of 100 expected "
                         "there"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(file_exists(work + "/Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"));
}

// 40 lines of bytes that are neither digits, blanks nor '#'.
std::string garbage()
{
    std::string text;
    unsigned state = 12345;
    for (int line = 0; line < 40; line++) {
        for (int k = 0; k < 80; k++) {
            state = state * 1103515245u + 12345u;
            text.push_back(static_cast<char>(0x80 | ((state >> 16) & 0x7f)));
        }
        text.push_back('\n');
    }
    return text;
}

// Each malformed file is the second of the run, after a good one whose
// values it must not borrow: the run ends at it with a message naming the
// file and the line, the first file's table stays, and nothing is written
// for it or for the file after it.
TEST_F(Program, ARefusedFileEndsTheBatch)
{
    const auto set = [](int idx, const std::string &text) {
        return [idx, text](RespText &t) { t.line[idx] = text; };
    };
    const std::string at = " pb to read Resp/RESP.XX.BBBB.00.BHZ line ";
    const struct {
        const char *what;
        std::function<void(RespText &)> change;
        std::string message;
        bool raw_garbage;
    } cases[] = {
        {"blank A0", set(18, "B053F07     A0 normalization factor:"),
         "pb to read\n" + at
             + "19: no A0 from column 51; the line reads \"B053F07     A0 normalization "
               "factor:\"\n",
         false},
        {"non-numeric A0", set(18, RespText::at("B053F07     A0 normalization factor:", 51, "n/a")),
         "pb to read\n" + at + "19: A0 from column 51 does not scan whole; the line reads "
                              "\"B053F07",
         false},
        {"A0 of 0", [](RespText &t) { t.A0 = 0.0; }, "pb to read\n" + at + "19: A0 is 0\n", false},
        {"nan A0", set(18, RespText::at("B053F07", 51, "NaN")),
         at + "19: A0 is not a finite number\n", false},
        {"fewer zero rows", [](RespText &t) { t.nzeros = 3; },
         " pb to read zero \n" + at + "27: zero 2 of 3 expected there", false},
        {"fewer pole rows", [](RespText &t) { t.npoles = 6; },
         " pb to read pole \n" + at + "34: pole 5 of 6 expected there", false},
        {"0 poles", [](RespText &t) { t.npoles = 0; }, "pb to read\n" + at + "22: no poles\n", false},
        {"101 poles", [](RespText &t) { t.npoles = 101; }, at + "22: 101 poles, not 0 to 100\n",
         false},
        {"nan pole", set(28, "B053F15-18     0  nan  0.0  0.0  0.0"),
         at + "29: pole 0 is not a finite number\n", false},
        {"channel without a band", [](RespText &t) { t.channel = "EHZ"; },
         at + "7: no frequency band for channel EHZ (SH, BH, LH or VH)\n", false},
        {"garbage", [](RespText &) {},
         at + "21: the number of zeros from column 51 does not scan whole", true},
        // A number with text after it is none: never 2, 1.5 or 0.
        {"2.5 poles", set(21, RespText::at("B053F14     Number of poles:", 51, "2.5")),
         at + "22: the number of poles from column 51 does not scan whole; the line reads "
              "\"B053F14     Number of poles:",
         false},
        {"A0 with text after it", set(18, RespText::at("B053F07", 51, "1.5xyz")),
         "pb to read\n" + at + "19: A0 from column 51 does not scan whole", false},
        {"frequency with a decimal comma", set(19, RespText::at("B053F08", 51, "0,02")),
         at + "20: the normalisation frequency from column 51 does not scan whole", false},
        {"index of a pole row", set(28, "B053F15-18     0.5  -1.0  0.0  0.0  0.0"),
         " pb to read pole \n" + at + "29: pole 0 of", false},
        {"part of a pole row", set(28, "B053F15-18     0  -1.0x  0.0  0.0  0.0"),
         " pb to read pole \n" + at + "29: pole 0 of", false},
    };
    for (const auto &c : cases) {
        TempDir dir;
        work = dir.path();
        RespText bad = kono();
        c.change(bad);
        put("Resp", "RESP.XX.AAAA.00.BHZ", kono());
        put("Resp", "RESP.XX.BBBB.00.BHZ", bad);
        if (c.raw_garbage) {
            ASSERT_TRUE(write_file(work + "/Resp/RESP.XX.BBBB.00.BHZ", garbage()));
        }
        put("Resp", "RESP.XX.CCCC.00.BHZ", kono());
        const RunResult r = run();
        EXPECT_EQ(r.status, 255) << c.what;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(r.out.find("files written"), std::string::npos) << c.what;
        EXPECT_EQ(r.out.find("to_read:Resp/RESP.XX.CCCC"), std::string::npos) << c.what;
        // No value of the file is echoed as a number it is not.
        for (const char *no : {"NAN", "INF", ": nan", ": inf", ": -nan"})
            EXPECT_EQ(r.out.find(no), std::string::npos) << c.what << ": " << no;
        EXPECT_EQ(ModulusTable(modulus("Modul/RESP.XX.AAAA.00.BHZ_1989_241_2999_999.txt")).rows.size(),
                  250u)
            << c.what;
        // The first file's table alone: none for the refused file, whatever its name.
        EXPECT_EQ(directory_entries(work + "/Modul"),
                  std::vector<std::string>{"RESP.XX.AAAA.00.BHZ_1989_241_2999_999.txt"})
            << c.what;
    }
}

// Text of a response file echoed on the console has its control bytes
// escaped: an escape sequence in a station code or a table row never
// reaches the terminal, and a type line without a letter echoes none (not
// a NUL byte).
TEST_F(Program, EchoedFileTextIsPrintable)
{
    RespText esc = kono();
    esc.station = "KO\x1b[2J";
    esc.line[24] = RespText::row("B053F10-13", 0, {0.0, 0.0}) + "  \x1b]0;title\x07";
    put("Resp", "RESP.XX.AAAA.00.BHZ", esc);
    RespText untyped = kono();
    untyped.line[14] = "B053F03     Transfer function type:";
    put("Resp", "RESP.XX.BBBB.00.BHZ", untyped);

    const RunResult r = run();
    EXPECT_EQ(r.status, 255) << r.out;
    for (char c : r.out)
        ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
            << "control byte " << static_cast<int>(c) << " in\n" << r.out;
    EXPECT_NE(r.out.find("B050F03     Station:     KO\\x1b[2J\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" KO\\x1b[2J BHZ Fe:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  \\x1b]0;title\\x07\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ntype Resp: ->\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" pb to read Resp/RESP.XX.BBBB.00.BHZ line 15: no transfer-function type"),
              std::string::npos);
    EXPECT_TRUE(file_exists(work + "/Modul/RESP.XX.AAAA.00.BHZ_1989_241_2999_999.txt"));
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
    EXPECT_NE(r.out.find(" pb to open Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt: "
                         "not a regular file\n"),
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

// A first run's modulus table of KONO (returned as files_in gives it),
// then a response of KONO that makes another table.
void earlier_table_then_new_response(Program *t, std::map<std::string, std::string> *earlier)
{
    t->put("Resp", "RESP.XX.KONO.00.BHZ", kono());
    ASSERT_EQ(t->run().status, 1);
    *earlier = files_in(t->work + "/Modul");
    ASSERT_EQ(earlier->size(), 1u);
    RespText changed = kono();
    changed.A0 = 1.0e8;
    t->put("Resp", "RESP.XX.KONO.00.BHZ", changed);
}

// A rerun that cannot write its tables (a file-size limit below a table's
// 7 kB, with SIGXFSZ at its default action as a user's shell has it) ends
// with -1 after " pb to write", and leaves the earlier table byte for byte,
// with nothing cut beside it.
TEST_F(Program, FileSizeLimitKeepsTheEarlierModulusFile)
{
    std::map<std::string, std::string> earlier;
    ASSERT_NO_FATAL_FAILURE(earlier_table_then_new_response(this, &earlier));
    const RunResult r = checked(
        run_program("/bin/sh", {"-c", "exec prlimit --fsize=4096 \"$0\"", ORLUNE_EXE}, work));
    EXPECT_EQ(r.status, 255) << r.out;
    const std::string path = "Modul/RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt";
    EXPECT_NE(r.out.find(" pb to write " + path + ": File too large\n"), std::string::npos) << r.out;
    EXPECT_EQ(files_in(work + "/Modul"), earlier);
}

// A run stopped by SIGTERM, SIGINT or SIGPIPE halfway through a modulus file (the
// signal comes with its first write) leaves the earlier table of that name
// byte for byte, or none, and no file of its own beside it.
TEST_F(Program, StoppedRunLeavesTheEarlierModulusFile)
{
    std::map<std::string, std::string> earlier;
    ASSERT_NO_FATAL_FAILURE(earlier_table_then_new_response(this, &earlier));
    put("Resp", "RESP.XX.KONO.00.LHZ", kono_lh());
    ASSERT_TRUE(write_file(root.file("answers"), "\n\n*.BHZ\n"));
    ASSERT_TRUE(write_file(root.file("answers_lh"), "\n\n*.LHZ\n"));
    const struct {
        int sig;
        const char *answers, *table;
    } cases[] = {
        {SIGTERM, "answers", "RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"},
        {SIGINT, "answers", "RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"},
        {SIGPIPE, "answers", "RESP.XX.KONO.00.BHZ_1989_241_2999_999.txt"},
        {SIGTERM, "answers_lh", "RESP.XX.KONO.00.LHZ_1989_241_2005_001.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + " in " + c.table);
        const StoppedRun r =
            run_stopped_at_write(ORLUNE_EXE, {}, work, root.file(c.answers), c.table, 1, c.sig);
        if (!r.traced)
            GTEST_SKIP() << "no tracing here: the stop cannot be placed";
        ASSERT_TRUE(r.reached) << r.out;
        EXPECT_TRUE(WIFSIGNALED(r.wstatus) && WTERMSIG(r.wstatus) == c.sig) << r.wstatus;
        EXPECT_EQ(files_in(work + "/Modul"), earlier);
    }
}

} // namespace
