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
    EXPECT_EQ(out, "pb to open tornel.ini\n");
    EXPECT_EQ(cfg.iDigit, 0);
    EXPECT_EQ(cfg.lFrequency, 0);
}

TEST_F(ReadFileTest, MalformedFilesAreRefusedNamingTheToken)
{
    struct Case {
        std::string text;
        const char *message;
    };
    const std::string h = kHead;
    const Case cases[] = {
        {"l1\nl2\nl3\n", "ends within its first 4 lines"},
        {h + "8000 r 1 c 0 h 0 l 2 o", "low-pass order (token 11)"},
        {h + "8000.5 r 1 c 0 h 0 l 2 o 2", "\"8000.5\" is not a whole number"},
        {h + "rate 8000 1 c 0 h 0 l 2 o 2", "sampling rate (token 1)"},
        {h + "8000 r 1 c abc h 0 l 2 o 2", "high-pass corner (token 5)"},
        {h + "8000 r 1 c 0 h nan l 2 o 2", "\"nan\" is not a finite number"},
        {h + "8000 r 1 c 0 h 1e999 l 2 o 2", "low-pass corner (token 7)"},
        {h + "99999999999 r 1 c 0 h 0 l 2 o 2", "sampling rate (token 1)"},
        {h + "0 r 1 c 0 h 0 l 2 o 2", "sampling rate in"},
        {h + "-8000 r 1 c 0 h 0 l 2 o 2", "must be at least 1"},
        {h + "8000 r 2 c 0 h 0 l 2 o 2", "asks for 2 channels: tornel writes one channel"},
        {h + "8000 r 0 c 0 h 0 l 2 o 2", "asks for 0 channels"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        memset(&cfg, 0, sizeof cfg);
        EXPECT_EQ(read(c.text), -1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(cfg.iDigit, 0);
    }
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
    const std::string hp = " pb: the high-pass order (token 9) in " + path + " is ";
    const std::string lp = " pb: the low-pass order (token 11) in " + path + " is ";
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
