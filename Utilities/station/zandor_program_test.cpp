// The zandor program run as a subprocess with its answers in standard
// input, and once interrupted by SIGINT while it waits for an epicentre.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "station_test_util.h"
#include "stopped_run.h"

namespace {

const char kPrompt[] = " lat lon epicenter ?\n";
const char kPassEnd[] = " Results are written in zandor.log press Ctrl C to quit \n";

// Lines for epicentre 0 0, then -5.3 -12.5, of the stations EQU (0, 90) and
// ABCDEFGHIJ (-5.30, -12.50); distances and azimuths from a vector
// computation on the geocentric sphere, kilometres at 6371.5 km.
const char kEqu1[] =
    "EQU\tDelta:  90.00 deg: 10008.3 km\tAZ:270.0\tback_AZ:  90.0\t+00.00\t+090.00\t+00.00\t+000.00\n";
const char kTen1[] = "ABCDEFGHIJ\tDelta:  13.56 deg:  1508.0 km\tAZ: 67.4\tback_AZ: 246.8\t-05.30\t"
                     "-012.50\t+00.00\t+000.00\n";
const char kEqu2[] = "EQU\tDelta: 102.45 deg: 11392.3 km\tAZ:264.6\tback_AZ:  91.2\t+00.00\t"
                     "+090.00\t-05.30\t-012.50\n";
const char kTen2[] = "ABCDEFGHIJ\tDelta:   0.00 deg:     0.0 km\tAZ:  0.0\tback_AZ:   0.0\t-05.30\t"
                     "-012.50\t-05.30\t-012.50\n";

const char kIni[] = "; zandor test\n# files of the working directory\nSTATION_COORD coords.txt\n"
                    "STATION_LIST stale.txt\nSTATION_LIST list.txt\nLOG_FILE zandor.log\n";
const char kIniEcho[] = " 200 STATION_COORD coords.txt\nSTATION_LIST stale.txt\n"
                        "STATION_LIST list.txt\nLOG_FILE zandor.log\n"
                        "coords.txt \nlist.txt \nzandor.log \n";

struct Zandor : ::testing::Test {
    TempDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(write_file(dir.file("zandor.ini"), kIni));
        ASSERT_TRUE(write_file(dir.file("coords.txt"), "ABCDEFGHIJ -5.30 -12.50 100\nEQU 0 90 0\n"));
        ASSERT_TRUE(write_file(dir.file("list.txt"), "EQU\nABCDEFGHIJ\n"));
    }

    RunResult run(const std::string &input)
    {
        RunResult r = run_with_input(ZANDOR_EXE, dir.path(), input);
        EXPECT_EQ(r.err, "");
        return r;
    }

    std::string log() const { return read_file(dir.file("zandor.log")); }
};

TEST_F(Zandor, PrintsAndLogsEveryStationForEachEpicentre)
{
    ASSERT_TRUE(write_file(dir.file("zandor.log"), "earlier run\n"));
    const RunResult r = run("0 0\n-5.3 -12.5\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kIniEcho) + kPrompt + kEqu1 + kTen1 + kPassEnd + kPrompt + kEqu2
                         + kTen2 + kPassEnd + kPrompt);
    EXPECT_EQ(log(), std::string("earlier run\n") + kEqu1 + kTen1 + "\n" + kEqu2 + kTen2 + "\n");
}

// A byte-order mark at the start of zandor.ini, the coordinate file or the
// station list is skipped: each reads as without it.
TEST_F(Zandor, ByteOrderMarksAreSkipped)
{
    const std::string mark = "\xEF\xBB\xBF";
    ASSERT_TRUE(write_file(dir.file("zandor.ini"), mark + "STATION_COORD coords.txt\n"
                                                          "STATION_LIST list.txt\nLOG_FILE zandor.log\n"));
    ASSERT_TRUE(write_file(dir.file("coords.txt"),
                           mark + "ABCDEFGHIJ -5.30 -12.50 100\nEQU 0 90 0\n"));
    ASSERT_TRUE(write_file(dir.file("list.txt"), mark + "ABCDEFGHIJ\nEQU\n"));
    const RunResult r = run("0 0\n");
    EXPECT_EQ(r.out, std::string(" 200 STATION_COORD coords.txt\nSTATION_LIST list.txt\nLOG_FILE "
                                 "zandor.log\ncoords.txt \nlist.txt \nzandor.log \n")
                         + kPrompt + kTen1 + kEqu1 + kPassEnd + kPrompt);
}

// A name from the list echoed on the console has its control bytes
// escaped; the log keeps it as the list gives it.
TEST_F(Zandor, NamesFromTheFilesAreEchoedPrintable)
{
    ASSERT_TRUE(write_file(dir.file("coords.txt"), "EQ\x1b[2J -5.30 -12.50 100\n"));
    ASSERT_TRUE(write_file(dir.file("list.txt"), "EQ\x1b[2J NO\x07NE\n"));
    const RunResult r = run("0 0\n");
    EXPECT_EQ(r.status, 0);
    const std::string line = kTen1 + 10;
    EXPECT_EQ(r.out, std::string(kIniEcho) + kPrompt + "EQ\\x1b[2J" + line
                         + "Erreur station NO\\x07NE non existante\n" + kPassEnd + kPrompt);
    EXPECT_EQ(log(), "EQ\x1b[2J" + line + "\n");
}

TEST_F(Zandor, StationsWithoutCoordinatesGetNoLine)
{
    // A missing station and a name over 15 characters get a message and no
    // line; ABCDEXYZ shares its first five characters with ABCDEFGHIJ and
    // takes its coordinates; a name of two characters ends the pass.
    ASSERT_TRUE(write_file(dir.file("list.txt"), "MISSING ABCDEFGHIJKLMNOP ABCDEXYZ\nXY\nEQU\n"));
    const RunResult r = run("0 0\n");
    EXPECT_EQ(r.status, 0);
    const std::string xyz = std::string("ABCDEXYZ") + (kTen1 + 10);
    EXPECT_EQ(r.out, std::string(kIniEcho) + kPrompt + "Erreur station MISSING non existante\n"
                         + " station name of more than 15 characters: ABCDEFGHIJKLMNOP... skipped\n"
                         + xyz + kPassEnd + kPrompt);
    EXPECT_EQ(log(), xyz + "\n");
}

// What zandor says of an epicentre answer it does not read.
std::string not_read(const std::string &shown)
{
    return " answer not read: \"" + shown
           + "\" (latitude -90 to 90 and longitude -720 to 720, in degrees, separated by a "
             "blank)\n";
}

TEST_F(Zandor, EpicentreThatDoesNotReadIsSaidAndAskedAgain)
{
    // Numbers that touch, a longitude past 720, decimal commas: each said
    // and asked again; the pass is made for the answer that reads.
    const RunResult r = run("-5.3-12.5\n-5.3 1e300\n0 -720.5\n-5,3 -12,5\n-5.3 -12.5\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kIniEcho) + kPrompt + not_read("-5.3-12.5") + kPrompt
                         + not_read("-5.3 1e300") + kPrompt + not_read("0 -720.5") + kPrompt
                         + not_read("-5,3 -12,5") + kPrompt + kEqu2 + kTen2 + kPassEnd + kPrompt);
    EXPECT_EQ(log(), std::string(kEqu2) + kTen2 + "\n");
    // The input ends after an answer that does not read: said, no pass.
    ASSERT_EQ(remove(dir.file("zandor.log").c_str()), 0);
    const RunResult last = run("-5.3-12.5\n");
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(last.out, std::string(kIniEcho) + kPrompt + not_read("-5.3-12.5") + kPrompt);
    EXPECT_EQ(log(), "");
}

TEST_F(Zandor, RecordThatDoesNotReadIsNamedAndTheSearchGoesOn)
{
    // A station two turns east is taken as it stands. Records that do not
    // read (a longitude at 1e300, numbers that touch, a decimal comma) are
    // named with their file and line once, when the file is read, and the
    // stations after them are still found.
    ASSERT_TRUE(write_file(dir.file("coords.txt"), "TURN -10 720 0\nFAR 0 1e300 0\n"
                                                   "GLUED -5.30-12.50 0\n\nCOMMA 0,5 90\n"
                                                   "ABCDEFGHIJ -5.30 -12.50 100\nEQU 0 90 0\n"));
    ASSERT_TRUE(write_file(dir.file("list.txt"), "TURN FAR EQU ABCDEFGHIJ\n"));
    const RunResult r = run("0 0\n0 0\n");
    EXPECT_EQ(r.status, 0);
    const std::string turn =
        "TURN\tDelta:  10.00 deg:  1112.0 km\tAZ:  0.0\tback_AZ: 180.0\t-10.00\t+720.00\t+00.00\t"
        "+000.00\n";
    const std::string skipped = " is no record \"name latitude longitude\" (latitude -90 to 90, "
                                "longitude -720 to 720): skipped\n";
    const std::string pass = turn + "Erreur station FAR non existante\n" + kEqu1 + kTen1;
    EXPECT_EQ(r.out, std::string(kIniEcho) + kPrompt
                         + " pb to read coords.txt line 2: \"FAR 0 1e300 0\"" + skipped
                         + " pb to read coords.txt line 3: \"GLUED -5.30-12.50 0\"" + skipped
                         + " pb to read coords.txt line 5: \"COMMA 0,5 90\"" + skipped + pass
                         + kPassEnd + kPrompt + pass + kPassEnd + kPrompt);
    const std::string logged = turn + kEqu1 + kTen1 + "\n";
    EXPECT_EQ(log(), logged + logged);
}

TEST_F(Zandor, MissingFilesEndTheRunWithStatusMinusOne)
{
    const std::string long_value(300, 'x');
    const struct {
        const char *ini; // null: no zandor.ini
        std::string out;
    } cases[] = {
        {nullptr, " 200 xpb to open zandor.ini: No such file or directory\n"},
        {"STATION_LIST list.txt\n",
         " 200 STATION_LIST list.txt\n \nlist.txt \n \n2 pb to open :: No such file or directory\n"},
        {"LOG_FILE zandor.log\nSTATION_LIST none.txt\n",
         " 200 LOG_FILE zandor.log\nSTATION_LIST none.txt\n \nnone.txt \nzandor.log \n"
         "1 pb to open :none.txt: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        remove(dir.file("zandor.ini").c_str());
        if (c.ini != nullptr) {
            ASSERT_TRUE(write_file(dir.file("zandor.ini"), c.ini));
        }
        const RunResult r = run("0 0\n");
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, c.out);
    }
    ASSERT_TRUE(write_file(dir.file("zandor.ini"), "LOG_FILE " + long_value + "\n"));
    const RunResult r = run("0 0\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" value of LOG_FILE longer than 259 characters in zandor.ini\n"),
              std::string::npos);
}

TEST_F(Zandor, LogThroughALinkIsRefused)
{
    ASSERT_TRUE(write_file(dir.file("victim.txt"), "keep\n"));
    ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), dir.file("zandor.log").c_str()), 0);
    const RunResult r = run("0 0\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, std::string(kIniEcho) + "2 pb to open :zandor.log: a symbolic link\n");
    EXPECT_EQ(read_file(dir.file("victim.txt")), "keep\n");
}

TEST_F(Zandor, InterruptedRunKeepsEveryLineItPrinted)
{
    int in[2], out = -1;
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    const pid_t pid = start_program(ZANDOR_EXE, {}, dir.path(), in[0], &out);
    close(in[0]);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(write(in[1], "0 0\n", 4), 4);
    // The second prompt: the pass is over and zandor waits for an answer.
    std::string text;
    const bool waiting = read_until(out, text, std::string(kPassEnd) + kPrompt);
    kill(pid, SIGINT);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    close(in[1]);
    close(out);
    ASSERT_TRUE(waiting) << text;
    EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGINT);
    EXPECT_EQ(log(), std::string(kEqu1) + kTen1 + "\n");
}

TEST_F(Zandor, LogGetsWholeLinesOnlyUnderAFileSizeLimit)
{
    // Room for the earlier line, one station line and part of the next:
    // that one is cut back and the run ends with 255, SIGXFSZ at its
    // default action as a user's shell has it.
    ASSERT_TRUE(write_file(dir.file("zandor.log"), "earlier run\n"));
    ASSERT_TRUE(write_file(dir.file("answers.txt"), "0 0\n"));
    const LimitedRun r = run_with_file_size_limit(ZANDOR_EXE, {}, dir.path(),
                                                  dir.file("answers.txt"), 12 + 88 + 40);
    EXPECT_EQ(r.status, 255) << r.wstatus;
    EXPECT_EQ(r.out, std::string(kIniEcho) + kPrompt + kEqu1 + kTen1 + " pb to write zandor.log: File too large\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(log(), std::string("earlier run\n") + kEqu1);
}

TEST_F(Zandor, LogThatIsAnInputIsRefused)
{
    ASSERT_EQ(link(dir.file("list.txt").c_str(), dir.file("hard_list.txt").c_str()), 0);
    const struct {
        std::string log, file, key;
    } cases[] = {
        {"list.txt", "list.txt", "STATION_LIST"},
        {"./coords.txt", "coords.txt", "STATION_COORD"},
        {"zandor.ini", "zandor.ini", "zandor.ini"},
        {"hard_list.txt", "list.txt", "STATION_LIST"},
        // Named list and log alike, and missing: the log made is removed.
        {"new.txt", "new.txt", "STATION_LIST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.log);
        const std::string ini = "STATION_COORD coords.txt\nSTATION_LIST "
                                + std::string(c.log == "new.txt" ? "new.txt" : "list.txt")
                                + "\nLOG_FILE " + c.log + "\n";
        ASSERT_TRUE(write_file(dir.file("zandor.ini"), ini));
        const std::string list = read_file(dir.file("list.txt"));
        const std::string coords = read_file(dir.file("coords.txt"));
        const RunResult r = run("0 0\n");
        EXPECT_EQ(r.status, 255);
        const std::string message = " LOG_FILE " + c.log + " is the file " + c.file
                                    + " itself (" + c.key + "): not written\n";
        EXPECT_TRUE(r.out.size() >= message.size()
                    && r.out.substr(r.out.size() - message.size()) == message)
            << r.out;
        EXPECT_EQ(read_file(dir.file("zandor.ini")), ini);
        EXPECT_EQ(read_file(dir.file("list.txt")), list);
        EXPECT_EQ(read_file(dir.file("coords.txt")), coords);
        EXPECT_FALSE(file_exists(dir.file("new.txt")));
    }
}

TEST_F(Zandor, PathValuesOfZandorIniAreOneWordEach)
{
    // zandor.ini holds paths only: no number to scan. A value that is
    // missing, or followed by more text (a path with a blank would be read
    // cut at it), is refused naming the file and the key, before the log
    // is opened.
    const struct {
        const char *line;
        std::string message;
    } cases[] = {
        {"LOG_FILE", " pb in zandor.ini: LOG_FILE has no value\n"},
        {"STATION_LIST  \t", " pb in zandor.ini: STATION_LIST has no value\n"},
        {"LOG_FILE my log.txt", " pb in zandor.ini: LOG_FILE has text after its value my: log.txt\n"},
        {"STATION_COORD coords.txt ; file\x1b[2J",
         " pb in zandor.ini: STATION_COORD has text after its value coords.txt: ; file\\x1b[2J\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(write_file(dir.file("zandor.ini"), std::string(kIni) + c.line + "\n"));
        const RunResult r = run("0 0\n");
        EXPECT_EQ(r.status, 255);
        EXPECT_TRUE(r.out.size() >= c.message.size()
                    && r.out.substr(r.out.size() - c.message.size()) == c.message)
            << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
        EXPECT_FALSE(file_exists(dir.file("zandor.log")));
        EXPECT_FALSE(file_exists(dir.file("my")));
    }
    // Trailing blanks and other keys' values are no fault.
    ASSERT_TRUE(write_file(dir.file("zandor.ini"),
                           std::string(kIni) + "LOG_FILE zandor.log \t\nCOMMENT two words\n"));
    EXPECT_EQ(run("0 0\n").status, 0);
}

} // namespace
