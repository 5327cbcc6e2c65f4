#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Cread_file.h"
#include "captured_output.h"
#include "test_temp_dir.h"

namespace {

const char kHead[] = "; tornel settings\n\n# free text, read by nobody; even 8000 or 12\nx\n";

struct ReadFileTest : ::testing::Test {
    TempDir dir;
    init cfg;
    std::string out;

    void SetUp() override { memset(&cfg, 0x55, sizeof cfg); }

    int read(const std::string &text)
    {
        const std::string path = dir.file("tornel.ini");
        EXPECT_TRUE(write_file(path, text));
        int r = 0;
        out = captured([&] { r = Cread_file().read_init_file(path.c_str(), &cfg); });
        return r;
    }
};

TEST_F(ReadFileTest, ElevenTokensAfterFourSkippedLines)
{
    // Values and labels at any spacing; the high-pass order comes first.
    ASSERT_EQ(read(std::string(kHead)
                   + "8000 rate 1\tchannel\n\n 0.05 HP_corner 2.5e1 LP\n4 hp_order 6 lp_order "
                     "and anything after\n"),
              1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(cfg.lFrequency, 8000);
    EXPECT_EQ(cfg.iChannel, 1);
    EXPECT_EQ(cfg.iDigit, 16);
    EXPECT_EQ(cfg.dHP_Fc, 0.05);
    EXPECT_EQ(cfg.dLP_Fc, 25.0);
    EXPECT_EQ(cfg.iHP_order, 4);
    EXPECT_EQ(cfg.iLP_order, 6);
}

TEST_F(ReadFileTest, MissingFileLeavesTheSettingsAsTheyWere)
{
    memset(&cfg, 0, sizeof cfg);
    int r = 1;
    out = captured([&] { r = Cread_file().read_init_file(dir.file("none.ini").c_str(), &cfg); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out, "pb to open tornel.ini: No such file or directory\n");
    EXPECT_EQ(cfg.iDigit, 0);
    EXPECT_EQ(cfg.lFrequency, 0);
}

// Each value is a whole word: a value with text after it, a label where
// the value should be (an empty value), a number where a label should be,
// or a number out of range is refused, naming the file, the line and the
// token, and nothing is set.
TEST_F(ReadFileTest, MalformedFilesAreRefusedNamingTheLineAndToken)
{
    const std::string path = dir.file("tornel.ini");
    struct Case {
        std::string values; // from line 5
        std::string message;
    };
    const std::string rate = " pb to read the sampling rate (token 1) in " + path + " line ";
    const std::string hp = " pb to read the high-pass corner (token 5) in " + path + " line ";
    const Case cases[] = {
        {"8000Hz r 1 c 0 h 0 l 2 o 2", rate + "5: \"8000Hz\" is not a whole number\n"},
        {"8000.5 r 1 c 0 h 0 l 2 o 2", rate + "5: \"8000.5\" is not a whole number\n"},
        {"rate 8000 1 c 0 h 0 l 2 o 2", rate + "5: \"rate\" is not a whole number\n"},
        {"99999999999 r 1 c 0 h 0 l 2 o 2", rate + "5: \"99999999999\" is not a whole number\n"},
        {std::string("8000\0x r 1 c 0 h 0 l 2 o 2", 26),
         rate + "5: \"8000\\0x\" is not a whole number\n"},
        {std::string(300, '0') + "8000 r", rate + "5: \"" + std::string(40, '0')
                                              + "...\" is longer than 255 characters\n"},
        // The high-pass corner left empty: its label is read in its place.
        {"8000 r\n1 c\n hp_corner\n0 l\n2 o\n2 o\n", hp + "7: \"hp_corner\" is not a number\n"},
        {"8000 r 1 c\n1S0 h 0 l 2 o 2", hp + "6: \"1S0\" is not a number\n"},
        {"8000 r 1 c\n\n\nnan h 0 l 2 o 2", hp + "8: \"nan\" is not a finite number\n"},
        {"8000 r 1 c 0 h 1e999 l 2 o 2", " pb to read the low-pass corner (token 7) in " + path
                                             + " line 5: \"1e999\" is not a finite number\n"},
        // A label that is a number: a second value, of which only the
        // first would count.
        {"8000 r 1 c\n0.002 0.004 hp\n0 l 2 o 2",
         hp + "6: \"0.002\" is followed by the number \"0.004\" where its label stands (one "
              "value, then its label)\n"},
        {"8000 r 1 c 0 h 0 l 2 o\n4 6 low_pass_order",
         " pb to read the low-pass order (token 11) in " + path
             + " line 6: \"4\" is followed by the number \"6\" where its label stands (one "
               "value, then its label)\n"},
        {"0 r 1 c 0 h 0 l 2 o 2", " pb: the sampling rate (token 1) in " + path
                                      + " line 5 is 0: it must be at least 1\n"},
        {"-8000 r 1 c 0 h 0 l 2 o 2", " pb: the sampling rate (token 1) in " + path
                                          + " line 5 is -8000: it must be at least 1\n"},
        {"8000 r\n2 c 0 h 0 l 2 o 2", " pb: the channel count (token 3) in " + path
                                         + " line 6 is 2: tornel writes one channel\n"},
        {"8000 r 0 c 0 h 0 l 2 o 2", " pb: the channel count (token 3) in " + path
                                         + " line 5 is 0: tornel writes one channel\n"},
        // Values the file ends before take 0: no rate, one channel, or a
        // filter without an order, is still refused.
        {"", " pb: " + path + " ends before the sampling rate (token 1): it must be at least 1\n"},
        {"8000 r", " pb: " + path + " ends before the channel count (token 3): tornel writes one "
                                    "channel\n"},
        {"8000 r 1 c 0 h 5 l 2", " pb: " + path + " ends before the low-pass order (token 11): a "
                                                  "corner of 5 Hz needs an order of 2 to 16\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values);
        memset(&cfg, 0x55, sizeof cfg);
        init before;
        memcpy(&before, &cfg, sizeof cfg);
        EXPECT_EQ(read(kHead + c.values), -1);
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(memcmp(&cfg, &before, sizeof cfg), 0);
    }
    // A file of fewer than the four lines skipped holds no value.
    EXPECT_EQ(read("l1\nl2\nl3\n"), -1);
    EXPECT_EQ(out, " pb: " + path + " ends before the sampling rate (token 1): it must be at least 1\n");
}

// The values a file ends before keep their default, 0: a file that stops
// after the channel count runs no filter.
TEST_F(ReadFileTest, ValuesTheFileEndsBeforeAreZero)
{
    memset(&cfg, 0x55, sizeof cfg);
    ASSERT_EQ(read(kHead + std::string("22050 rate\n1 channel\n")), 1);
    EXPECT_EQ(out, " " + dir.file("tornel.ini")
                       + " ends before the high-pass corner (token 5): it and what follows are 0\n");
    EXPECT_EQ(cfg.lFrequency, 22050);
    EXPECT_EQ(cfg.iChannel, 1);
    EXPECT_EQ(cfg.iDigit, 16);
    EXPECT_EQ(cfg.dHP_Fc, 0.0);
    EXPECT_EQ(cfg.dLP_Fc, 0.0);
    EXPECT_EQ(cfg.iHP_order, 0);
    EXPECT_EQ(cfg.iLP_order, 0);
    // A high-pass with its order, the low-pass order left out.
    ASSERT_EQ(read(kHead + std::string("8000 r 1 c 0.5 h 0 l 4 o\n")), 1);
    EXPECT_EQ(out, " " + dir.file("tornel.ini")
                       + " ends before the low-pass order (token 11): it and what follows are 0\n");
    EXPECT_EQ(cfg.dHP_Fc, 0.5);
    EXPECT_EQ(cfg.iHP_order, 4);
    EXPECT_EQ(cfg.iLP_order, 0);
}

// Orders lie in 0..16; a filter that runs (corner above 0) needs at least
// one second-order section, so an order of at least 2.
TEST_F(ReadFileTest, FilterOrdersOutsideTheirRangeAreRefused)
{
    const std::string path = dir.file("tornel.ini");
    struct Case {
        const char *values;
        std::string message; // empty: accepted
    };
    const std::string hp = " pb: the high-pass order (token 9) in " + path + " line 5 is ";
    const std::string lp = " pb: the low-pass order (token 11) in " + path + " line 5 is ";
    const Case cases[] = {
        {"0 h 0 l -1 o 2", hp + "-1: it must be 0 to 16\n"},
        {"0 h 0 l 2 o 2000000000", lp + "2000000000: it must be 0 to 16\n"},
        {"0.5 h 0 l 17 o 2", hp + "17: it must be 0 to 16\n"},
        {"0.01 h 0 l 1 o 2", hp + "1: a corner of 0.01 Hz needs an order of 2 to 16\n"},
        {"0 h 5 l 2 o 0", lp + "0: a corner of 5 Hz needs an order of 2 to 16\n"},
        {"0.01 h 5 l 16 o 2", ""},
        {"0 h -3 l 0 o 1", ""}, // no filter runs: any order in the range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values);
        memset(&cfg, 0, sizeof cfg);
        const int r = read(std::string(kHead) + "8000 r 1 c " + c.values + " lp_order\n");
        if (c.message.empty()) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(out, "");
            EXPECT_EQ(cfg.iDigit, 16);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(out, c.message);
            EXPECT_EQ(cfg.iDigit, 0);
        }
    }
}

} // namespace
