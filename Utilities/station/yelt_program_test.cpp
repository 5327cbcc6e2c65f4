// The yelt program run as a subprocess with its answers in standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "station_test_util.h"

namespace {

const char kEpicentre[] = " lat lon epicenter ?\n";
const char kStation[] = " lat lon station ?\n";

struct Yelt : ::testing::Test {
    TempDir dir;

    RunResult run(const std::string &input)
    {
        RunResult r = run_with_input(YELT_EXE, dir.path(), input);
        EXPECT_EQ(r.err, "");
        return r;
    }

    // The result lines of a run, in order.
    std::vector<std::string> results(const std::string &input)
    {
        const RunResult r = run(input);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(" distance:", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(Yelt, PrintsDistanceAndBothAzimuths)
{
    const RunResult r = run("0 0\n0 90\n0 0\n10 0\n10 20\n90 0\n90 0\n10 20\n12.5 -33.3\n12.5 -33.3\n");
    EXPECT_EQ(r.status, 0);
    const std::string prompts = std::string(kEpicentre) + kStation;
    EXPECT_EQ(r.out,
              prompts + " distance:  90.00 deg 10007.5 km          azimuth:270.0 back_azim: 90.0\n"
                  + prompts
                  + " distance:  10.00 deg 1111.9 km          azimuth:180.0 back_azim:  0.0\n"
                  // A station at the pole: back_azim 0; an epicentre at the
                  // pole seen from the station: azimuth 0.
                  + prompts
                  + " distance:  80.00 deg 8895.6 km          azimuth:  0.0 back_azim:  0.0\n"
                  + prompts
                  + " distance:  80.00 deg 8895.6 km          azimuth:  0.0 back_azim:  0.0\n"
                  + prompts
                  + " distance:   0.00 deg    0.0 km          azimuth:  0.0 back_azim:  0.0\n"
                  + kEpicentre);
}

TEST_F(Yelt, NegativeLongitudeIsThatPlus360)
{
    const std::vector<std::string> lines = results("-30 -90\n5 5\n-30 270\n5 5\n5 5\n-30 -90\n5 5\n-30 270\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[2], lines[3]);
    EXPECT_NE(lines[0], lines[2]);
}

// What yelt says of an answer it does not read, shown as printed.
std::string not_read(const std::string &shown)
{
    return " answer not read: \"" + shown
           + "\" (latitude -90 to 90 and longitude -720 to 720, in degrees, separated by a "
             "blank)\n";
}

// The README's pair, 32.00 degrees apart.
const char kPair32[] = " distance:  32.00 deg 3558.2 km          azimuth:216.9 back_azim: 40.0\n";

TEST_F(Yelt, AnswerThatDoesNotReadIsSaidAndAskedAgain)
{
    // Numbers that touch, words, a second value that is no number, nan, an
    // overflow, a latitude past the pole, a number with text after it, a
    // longitude past two turns, decimal commas (never read as 45 and 7), a
    // control sequence and a byte-order mark inside a number (shown
    // escaped). Each is said and asked again, at either prompt; the
    // distance comes from the answers that read, an empty answer is asked
    // again without a word.
    const struct {
        std::string raw, shown;
    } cases[] = {
        {"-21.30-174.80", "-21.30-174.80"}, {"abc 7", "abc 7"},   {"5 xyz", "5 xyz"},
        {"nan 7", "nan 7"},                 {"95 1", "95 1"},     {"1e999 3", "1e999 3"},
        {"-5 inf", "-5 inf"},               {"20x 5", "20x 5"},   {"2 1e300", "2 1e300"},
        {"1 -720.5", "1 -720.5"},           {"45,5 7,25", "45,5 7,25"},
        {"45 7,25", "45 7,25"},             {"\x1b[2J 1 2", "\\x1b[2J 1 2"},
        {"12\xEF\xBB\xBF 5", "12\\xef\\xbb\\xbf 5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const RunResult r =
            run(c.raw + "\n-21.30 -174.80\n\n" + c.raw + "\n4.0231 -154.8337\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, kEpicentre + not_read(c.shown) + kEpicentre + kStation + kStation
                             + not_read(c.shown) + kStation + kPair32 + kEpicentre);
    }
}

TEST_F(Yelt, EndOfInputEndsTheRunWithStatusZero)
{
    const std::string pair = std::string(kEpicentre) + kStation;
    const struct {
        const char *input;
        std::string out;
    } cases[] = {
        {"", kEpicentre},
        {"10 20\n", pair},           // inside a pair
        {"\n \n", std::string(kEpicentre) + kEpicentre + kEpicentre},
        // An answer that does not read, last: said, then the run ends.
        {"abc\n", kEpicentre + not_read("abc") + kEpicentre},
        {"-21.30-174.80\n", kEpicentre + not_read("-21.30-174.80") + kEpicentre},
        {"-21.30 -174.80\n4.0231-154.8337", pair + not_read("4.0231-154.8337") + kStation},
        // Words after the two numbers are dropped with their line; a last
        // line without its line end is still an answer.
        {"0 0 more\n10 0 1 2 3\n", pair + " distance:  10.00 deg 1111.9 km          azimuth:180.0 back_azim:  0.0\n" + kEpicentre},
        {"0 0\n0 90", pair + " distance:  90.00 deg 10007.5 km          azimuth:270.0 back_azim: 90.0\n" + kEpicentre},
    };
    for (const auto &c : cases) {
        const RunResult r = run(c.input);
        EXPECT_EQ(r.status, 0) << c.input;
        EXPECT_EQ(r.out, c.out) << c.input;
    }
}

TEST(YeltAtATerminal, EachPromptShowsBeforeItsAnswerEvenThroughAPipe)
{
    // Standard input a terminal, standard output a pipe (yelt | tee log).
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int tty = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(tty, 0);
    TempDir dir;
    int out = -1;
    const pid_t pid = start_program(YELT_EXE, {}, dir.path(), tty, &out);
    close(tty);
    ASSERT_GT(pid, 0);
    std::string text;
    const bool asked = read_until(out, text, kEpicentre);
    ASSERT_EQ(write(master, "0 0\n", 4), 4);
    const bool asked_station = read_until(out, text, std::string(kEpicentre) + kStation);
    ASSERT_EQ(write(master, "0 90\n", 5), 5);
    const std::string result =
        " distance:  90.00 deg 10007.5 km          azimuth:270.0 back_azim: 90.0\n";
    const bool answered = read_until(out, text, result + kEpicentre);
    // End of input at the terminal (Ctrl-D).
    ASSERT_EQ(write(master, "\x04", 1), 1);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    close(out);
    close(master);
    EXPECT_TRUE(asked && asked_station && answered) << text;
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
}

} // namespace
