/*
 * Checks the argument and path steps of a KORMA run against the usage example. store_arguments
 * must fill mm_config from the nine arguments and echo format, selection and region.
 * form_run_paths must then build the event directory and the log and table paths from what was
 * stored, and config_file_path must follow TOLVACFGDIR. Each refusal case changes one argument of
 * the valid example, so a refusal can only come from that argument. Printed messages are taken
 * with captured so they can be matched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_output.h"
#include "korma_run.h"
#include "test_temp_dir.h"

namespace {

// The usage example's nine arguments, program name first.
std::vector<std::string> example_args()
{
    // Index 0 is the program name, then format, data directory, date, time, latitude, longitude,
    // depth, selection and region, so args[i] is argument i as store_arguments numbers it.
    return {"KORMA",      "SAC_ASCII", "/home/Public/Signal/Sac_ascii/2009_02_18_kermadec/00",
            "18/02/2009", "21:53:45",  "-27.41",
            "-176.42",    "25",        "*.LHZ.*",
            "kermadec"};
}

// Builds a null-terminated argv like the one main receives. Its pointers go into the strings' own
// buffers, so args must not be resized or destroyed while the result is in use.
std::vector<char *> argv_of(std::vector<std::string> &args)
{
    std::vector<char *> v;
    for (std::string &a : args)
        v.push_back(&a[0]);
    v.push_back(nullptr);
    return v;
}

TEST(StoreArguments, ExampleLine)
{
    std::vector<std::string> args = example_args();
    std::vector<char *> argv = argv_of(args);
    mm_config cfg{};
    // ok starts false, so a lambda that never stores a result still fails the assertion.
    bool ok = false;
    const std::string out = captured([&] { ok = store_arguments(argv.data(), &cfg); });
    ASSERT_TRUE(ok);
    // Only format, selection and region are echoed, and the sSelect and sRegion labels are exactly
    // the text printed.
    EXPECT_EQ(out, "Format: SAC_ASCII\nsSelect: *.LHZ.*\nsRegion: kermadec\n");
    EXPECT_STREQ(cfg.sac_ascii_dir, "/home/Public/Signal/Sac_ascii/2009_02_18_kermadec/00");
    EXPECT_STREQ(cfg.sac_bin_dir, "");
    EXPECT_STREQ(cfg.durax_dir, "");
    EXPECT_EQ(cfg.origin_day, 18);
    EXPECT_EQ(cfg.origin_month, 2);
    EXPECT_EQ(cfg.origin_year, 2009);
    // Day of the year: the 31 days of January plus 18 gives 49.
    EXPECT_EQ(cfg.origin_jday, 49);
    EXPECT_EQ(cfg.origin_hour, 21);
    EXPECT_EQ(cfg.origin_minute, 53);
    EXPECT_EQ(cfg.origin_second, 45.0);
    EXPECT_EQ(cfg.epi_lat, -27.41);
    EXPECT_EQ(cfg.epi_lon, -176.42);
    EXPECT_EQ(cfg.depth_km, 25.0);

    // In a run, result_dir and log_dir are set before form_run_paths is called; here they are set
    // by hand.
    strcpy(cfg.result_dir, "/data/results");
    strcpy(cfg.log_dir, "/data/logs");
    ASSERT_TRUE(form_run_paths(&cfg));
    // The event directory takes the date, the hour, the minute and the region but not the seconds,
    // so 21:53:45 gives 21_53.
    EXPECT_STREQ(cfg.result_dir, "/data/results/RES_2009_02_18_21_53_kermadec");
    // The logs go under log_dir, not under the event directory, while the three tables go inside
    // the event directory.
    EXPECT_STREQ(cfg.run_log, "/data/logs/run.log");
    EXPECT_STREQ(cfg.debug_log, "/data/logs/debug.log");
    EXPECT_STREQ(cfg.mm_r_result, "/data/results/RES_2009_02_18_21_53_kermadec/Mm_R_result.txt");
    EXPECT_STREQ(cfg.mm_l_vs_azim, "/data/results/RES_2009_02_18_21_53_kermadec/Mm_L_vs_azim.txt");
    EXPECT_STREQ(cfg.res_l_linear_fit,
                 "/data/results/RES_2009_02_18_21_53_kermadec/Res_L_linear_fit.txt");
}

TEST(StoreArguments, DataDirectoryFollowsTheFormat)
{
    const struct {
        const char *format;
        const char *ascii, *bin, *durax;
    } cases[] = {{"SAC_BIN", "", "/d", ""}, {"DURAX", "", "", "/d"}, {"SEED", "", "", ""}};
    for (const auto &c : cases) {
        std::vector<std::string> args = example_args();
        args[1] = c.format;
        args[2] = "/d";
        std::vector<char *> argv = argv_of(args);
        mm_config cfg{};
        bool ok = false;
        captured([&] { ok = store_arguments(argv.data(), &cfg); });
        EXPECT_TRUE(ok) << c.format;
        EXPECT_STREQ(cfg.sac_ascii_dir, c.ascii);
        EXPECT_STREQ(cfg.sac_bin_dir, c.bin);
        EXPECT_STREQ(cfg.durax_dir, c.durax);
    }
}

TEST(StoreArguments, FractionalSecondKeepsTheDirectoryName)
{
    std::vector<std::string> args = example_args();
    args[4] = "21:53:45.75";
    std::vector<char *> argv = argv_of(args);
    mm_config cfg{};
    captured([&] { ASSERT_TRUE(store_arguments(argv.data(), &cfg)); });
    EXPECT_EQ(cfg.origin_second, 45.75);
    strcpy(cfg.result_dir, "r");
    captured([&] { ASSERT_TRUE(form_run_paths(&cfg)); });
    EXPECT_STREQ(cfg.result_dir, "r/RES_2009_02_18_21_53_kermadec");
}

// The 29th of February of a leap year is day 60 (2000 is one: divisible by
// 400).
TEST(StoreArguments, LeapDaysOfTheGregorianRule)
{
    // 2012 and 1972 are divisible by 4, and 2000 is a century divisible by 400. In each case the
    // 31 days of January plus 29 gives day 60.
    for (const char *date : {"29/02/2012", "29/02/2000", "29/02/1972"}) {
        SCOPED_TRACE(date);
        std::vector<std::string> args = example_args();
        args[3] = date;
        std::vector<char *> argv = argv_of(args);
        mm_config cfg{};
        bool ok = false;
        captured([&] { ok = store_arguments(argv.data(), &cfg); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(cfg.origin_jday, 60);
    }
}

TEST(StoreArguments, RefusesWhatDoesNotScanOrFit)
{
    const struct {
        int index;
        std::string value;
        const char *message;
    } cases[] = {
        {3, "2009/02/18", " pb to read origin date dd/mm/yyyy (argument 3): 2009/02/18\n"},
        {3, "31/02/2009", " pb to read origin date dd/mm/yyyy (argument 3): 31/02/2009\n"},
        {3, "18-02-2009", " pb to read origin date dd/mm/yyyy (argument 3): 18-02-2009\n"},
        // The 29th of February only in the leap years of the Gregorian rule.
        {3, "29/02/2011", " pb to read origin date dd/mm/yyyy (argument 3): 29/02/2011\n"},
        {3, "29/02/2100", " pb to read origin date dd/mm/yyyy (argument 3): 29/02/2100\n"},
        {3, "30/02/2012", " pb to read origin date dd/mm/yyyy (argument 3): 30/02/2012\n"},
        {3, "31/04/2012", " pb to read origin date dd/mm/yyyy (argument 3): 31/04/2012\n"},
        {3, "18/02/2009x", " pb to read origin date dd/mm/yyyy (argument 3): 18/02/2009x\n"},
        {4, "21:53:45s", " pb to read origin time hh:mm:ss (argument 4): 21:53:45s\n"},
        {4, "21h53", " pb to read origin time hh:mm:ss (argument 4): 21h53\n"},
        {4, "24:00:00", " pb to read origin time hh:mm:ss (argument 4): 24:00:00\n"},
        // Every number is a whole decimal word: no hexadecimal, and no
        // integer beyond 32 bits (2^32 + 18 is not 18, 2^32 + 21 not 21).
        {3, "0x12/02/2009", " pb to read origin date dd/mm/yyyy (argument 3): 0x12/02/2009\n"},
        {3, "4294967314/02/2009",
         " pb to read origin date dd/mm/yyyy (argument 3): 4294967314/02/2009\n"},
        {3, "18/02/99999999999",
         " pb to read origin date dd/mm/yyyy (argument 3): 18/02/99999999999\n"},
        {3, "18/02/2009/1", " pb to read origin date dd/mm/yyyy (argument 3): 18/02/2009/1\n"},
        {3, "18/2.0/2009", " pb to read origin date dd/mm/yyyy (argument 3): 18/2.0/2009\n"},
        {4, "4294967317:53:45",
         " pb to read origin time hh:mm:ss (argument 4): 4294967317:53:45\n"},
        {4, "21:0x35:45", " pb to read origin time hh:mm:ss (argument 4): 21:0x35:45\n"},
        {4, "21:53:0x2D", " pb to read origin time hh:mm:ss (argument 4): 21:53:0x2D\n"},
        {4, "21:53:nan", " pb to read origin time hh:mm:ss (argument 4): 21:53:nan\n"},
        {4, "21:53", " pb to read origin time hh:mm:ss (argument 4): 21:53\n"},
        {5, "0x1A", " pb to read latitude (argument 5): 0x1A\n"},
        {6, "0x1p7", " pb to read longitude (argument 6): 0x1p7\n"},
        {7, "25km", " pb to read depth (argument 7): 25km\n"},
        {5, "south", " pb to read latitude (argument 5): south\n"},
        // Fuzz reproducer (region grid): an epicentre at -270 degrees gave a
        // path whose segments did not add up to the distance.
        {5, "-270", " pb to read latitude (argument 5): -270\n"},
        {5, "90.5", " pb to read latitude (argument 5): 90.5\n"},
        {6, "-176.42W", " pb to read longitude (argument 6): -176.42W\n"},
        // Longitudes: finite, at most two turns either way.
        {6, "1e10", " pb to read longitude (argument 6): 1e10\n"},
        {6, "-720.5", " pb to read longitude (argument 6): -720.5\n"},
        {6, "nan", " pb to read longitude (argument 6): nan\n"},
        {6, "inf", " pb to read longitude (argument 6): inf\n"},
        {7, "1e999", " pb to read depth (argument 7): 1e999\n"},
        {7, "nan", " pb to read depth (argument 7): nan\n"},
        {7, "-0.5", " pb: depth (argument 7) is negative: -0.5\n"},
        {9, std::string(64, 'k'), nullptr},
        {2, std::string(260, 'd'), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> args = example_args();
        // Only this one argument differs from the valid example, so the refusal is charged to it.
        args[static_cast<size_t>(c.index)] = c.value;
        std::vector<char *> argv = argv_of(args);
        mm_config cfg{};
        // ok starts true, so only a call that really returns false passes.
        bool ok = true;
        const std::string out = captured([&] { ok = store_arguments(argv.data(), &cfg); });
        EXPECT_FALSE(ok);
        // A null message marks a refusal for length, which is checked through the general ' pb:
        // argument N is too long' text instead of an exact line.
        if (c.message != nullptr) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find(" pb: argument " + std::to_string(c.index) + " is too long"),
                      std::string::npos)
                << out;
        }
    }
}

TEST(FormRunPaths, RefusesAPathThatWouldBeCut)
{
    // store_arguments is not called here, so the region and log directory that form_run_paths
    // reads are set directly. A 230-character result_dir with the RES_ part added is expected not
    // to fit.
    mm_config cfg{};
    strcpy(cfg.sRegion, "kermadec");
    strcpy(cfg.log_dir, "/l");
    const std::string long_dir(230, 'r');
    strcpy(cfg.result_dir, long_dir.c_str());
    bool ok = true;
    const std::string out = captured([&] { ok = form_run_paths(&cfg); });
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find(" pb: path too long"), std::string::npos);
}

TEST(ConfigFilePath, FromTolvacfgdirOrTheWorkingDirectory)
{
    char path[QLN_PATH];
    // Set but empty counts as unset: it would name the root.
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        ScopedEnv env("TOLVACFGDIR", value);
        ASSERT_TRUE(config_file_path(path, sizeof path));
        EXPECT_STREQ(path, "KORMA_1_17.ini");
    }
    ScopedEnv env("TOLVACFGDIR", "/etc/korma");
    ASSERT_TRUE(config_file_path(path, sizeof path));
    EXPECT_STREQ(path, "/etc/korma/KORMA_1_17.ini");
}

} // namespace
