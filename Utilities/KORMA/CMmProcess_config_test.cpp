#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "captured_output.h"
#include "CMmProcess.h"
#include "run_program.h"
#include "test_temp_dir.h"

namespace {

// A configuration that passes every check.
const char kGoodIni[] = "RESULT_DIR /r\nR_L_DIR /rl\nSPE_DIR /spe\nLOG_DIR /log\n"
                        "RESPONSE_DIR /resp\nLOG_FOR_RESP /mod\nEARTH_MODEL_DIR /earth\n"
                        "MODEL_NAME zel\nSTATION_BAD /bad.txt\nWINDOW_LEN_MINUTE 40\n"
                        "DELTA_MIN_DEG 10\nDELTA_MAX_DEG 160\nSECURE_MARGIN_SEC 100\n"
                        "SIG_NOISE_MIN 3\nPER_MIN_SEC 60\nPER_MAX_SEC 300\n";

struct ReadCase {
    const char *what;
    std::string ini;
    std::function<void(const mm_config &)> check;
};

mm_config read_ini(const std::string &text, std::string *printed = nullptr)
{
    TempDir dir;
    const std::string path = dir.file("KORMA_1_17.ini");
    EXPECT_TRUE(write_file(path, text));
    mm_config cfg{};
    CMmProcess p;
    const std::string out = captured([&] { p.read_config_ini(path.c_str(), &cfg); });
    if (printed != nullptr)
        *printed = out;
    return cfg;
}

TEST(ReadConfigIni, TableOfLines)
{
    const std::string long_path(250, 'p');
    const ReadCase cases[] = {
        {"every key", kGoodIni + std::string("STATION_LOC /loc.txt\n"),
         [](const mm_config &c) {
             EXPECT_STREQ(c.result_dir, "/r");
             EXPECT_STREQ(c.r_l_dir, "/rl");
             EXPECT_STREQ(c.spe_dir, "/spe");
             EXPECT_STREQ(c.log_dir, "/log");
             EXPECT_STREQ(c.response_dir, "/resp");
             EXPECT_STREQ(c.log_for_resp, "/mod");
             EXPECT_STREQ(c.earth_model_dir, "/earth");
             EXPECT_STREQ(c.model_name, "zel");
             EXPECT_STREQ(c.station_loc, "/loc.txt");
             EXPECT_STREQ(c.station_bad, "/bad.txt");
             EXPECT_EQ(c.window_len_minute, 40.0);
             EXPECT_EQ(c.delta_min_deg, 10.0);
             EXPECT_EQ(c.delta_max_deg, 160.0);
             EXPECT_EQ(c.secure_margin_sec, 100.0);
             EXPECT_EQ(c.sig_noise_min, 3.0);
             EXPECT_EQ(c.per_min_sec, 60.0);
             EXPECT_EQ(c.per_max_sec, 300.0);
         }},
        {"blanks before the key", "   \tLOG_DIR   /tmp/logs  \n",
         [](const mm_config &c) { EXPECT_STREQ(c.log_dir, "/tmp/logs"); }},
        {"comment lines", "#LOG_DIR /a\n;SPE_DIR /b\n%R_L_DIR /c\n",
         [](const mm_config &c) {
             EXPECT_STREQ(c.log_dir, "");
             EXPECT_STREQ(c.spe_dir, "");
             EXPECT_STREQ(c.r_l_dir, "");
         }},
        {"a value ends at its first blank", "LOG_DIR /my logs\n",
         [](const mm_config &c) { EXPECT_STREQ(c.log_dir, "/my"); }},
        {"keys are case-sensitive", "log_dir /x\nLog_Dir /y\n",
         [](const mm_config &c) { EXPECT_STREQ(c.log_dir, ""); }},
        {"the last of two wins", "LOG_DIR /first\nPER_MIN_SEC 50\nLOG_DIR /second\nPER_MIN_SEC 70\n",
         [](const mm_config &c) {
             EXPECT_STREQ(c.log_dir, "/second");
             EXPECT_EQ(c.per_min_sec, 70.0);
         }},
        {"no default for an absent key", "LOG_DIR /x\n",
         [](const mm_config &c) {
             EXPECT_EQ(c.window_len_minute, 0.0);
             EXPECT_STREQ(c.result_dir, "");
         }},
        {"text that is no number gives 0", "WINDOW_LEN_MINUTE forty\nSIG_NOISE_MIN 2.5x\n",
         [](const mm_config &c) {
             EXPECT_EQ(c.window_len_minute, 0.0);
             EXPECT_EQ(c.sig_noise_min, 2.5);
         }},
        {"a key without a value is skipped", "LOG_DIR /x\nSPE_DIR\nSPE_DIR \n",
         [](const mm_config &c) {
             EXPECT_STREQ(c.log_dir, "/x");
             EXPECT_STREQ(c.spe_dir, "");
         }},
        {"unknown keys and blank lines", "\nFOO /bar\n\n  \nLOG_DIR /x\n",
         [](const mm_config &c) { EXPECT_STREQ(c.log_dir, "/x"); }},
        {"CRLF line ends", "LOG_DIR /x\r\nPER_MAX_SEC 300\r\n",
         [](const mm_config &c) {
             EXPECT_STREQ(c.log_dir, "/x");
             EXPECT_EQ(c.per_max_sec, 300.0);
         }},
        {"no line end at the end of the file", "MODEL_NAME ubo",
         [](const mm_config &c) { EXPECT_STREQ(c.model_name, "ubo"); }},
        {"a model name is cut to 15 characters", "MODEL_NAME zelzelzelzelzelzel\n",
         [](const mm_config &c) { EXPECT_STREQ(c.model_name, "zelzelzelzelzel"); }},
        {"a line of 259 characters is read whole", "RESULT_DIR " + long_path.substr(0, 248) + "\n",
         [&](const mm_config &c) { EXPECT_EQ(std::string(c.result_dir), long_path.substr(0, 248)); }},
        {"a long comment line is skipped whole", "#" + std::string(400, 'c') + " LOG_DIR /no\nSPE_DIR /s\n",
         [](const mm_config &c) {
             EXPECT_STREQ(c.log_dir, "");
             EXPECT_STREQ(c.spe_dir, "/s");
         }},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        c.check(read_ini(c.ini));
    }
}

TEST(ReadConfigIni, PrintsTheOpenedFile)
{
    std::string out;
    read_ini("LOG_DIR /x\n", &out);
    EXPECT_EQ(out.rfind(" file ", 0), 0u);
    EXPECT_NE(out.find("KORMA_1_17.ini opened \n"), std::string::npos);
}

TEST(ReadConfigIni, MissingFileOrOverlongLineEndsTheRun)
{
    CMmProcess p;
    mm_config cfg{};
    EXPECT_EXIT(on_stderr([&] { p.read_config_ini("/nonexistent/KORMA_1_17.ini", &cfg); }),
                testing::ExitedWithCode(255), "^ pn to open /nonexistent/KORMA_1_17.ini\n$");
    TempDir dir;
    const std::string path = dir.file("KORMA_1_17.ini");
    ASSERT_TRUE(write_file(path, "RESULT_DIR /" + std::string(300, 'r') + "\n"));
    EXPECT_EXIT(on_stderr([&] { p.read_config_ini(path.c_str(), &cfg); }),
                testing::ExitedWithCode(255), "line too long");
}

TEST(CheckConfig, RefusesEmptyDirectoriesAndUnusableSettings)
{
    const struct {
        const char *extra; // appended to the good configuration
        const char *message;
    } cases[] = {
        {"", nullptr},
        {"RESULT_DIR \"\"\n", nullptr}, // a quoted empty text is a name like any other
        {"MODEL_NAME ubo\n", nullptr},
        {"WINDOW_LEN_MINUTE 0\n", "WINDOW_LEN_MINUTE must be > 0 (0)"},
        {"WINDOW_LEN_MINUTE -5\n", "WINDOW_LEN_MINUTE must be > 0 (-5)"},
        {"WINDOW_LEN_MINUTE nan\n", "WINDOW_LEN_MINUTE is not a finite number"},
        {"DELTA_MAX_DEG inf\n", "DELTA_MAX_DEG is not a finite number"},
        {"PER_MIN_SEC 0\n", "PER_MIN_SEC must be > 0 (0)"},
        {"PER_MAX_SEC 60\n", "PER_MAX_SEC (60) must be > PER_MIN_SEC (60)"},
        {"PER_MAX_SEC 20\n", "PER_MAX_SEC (20) must be > PER_MIN_SEC (60)"},
        {"MODEL_NAME prem\n", "MODEL_NAME must be ubo or zel (prem)"},
        {"MODEL_NAME ZEL\n", "MODEL_NAME must be ubo or zel (ZEL)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra);
        mm_config cfg = read_ini(kGoodIni + std::string(c.extra));
        bool ok = false;
        const std::string out = captured([&] { ok = check_config(&cfg); });
        EXPECT_EQ(ok, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_EQ(out, std::string(" pb in configuration: ") + c.message + "\n");
        } else {
            EXPECT_EQ(out, "");
        }
    }
    const char *dir_keys[] = {"RESULT_DIR",   "R_L_DIR",      "SPE_DIR",         "LOG_DIR",
                              "RESPONSE_DIR", "LOG_FOR_RESP", "EARTH_MODEL_DIR", "STATION_BAD"};
    for (const char *key : dir_keys) {
        SCOPED_TRACE(key);
        std::string ini = kGoodIni;
        const size_t at = ini.find(std::string(key) + " ");
        ASSERT_NE(at, std::string::npos);
        ini.insert(at, "#");
        mm_config cfg = read_ini(ini);
        bool ok = true;
        const std::string out = captured([&] { ok = check_config(&cfg); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, std::string(" pb in configuration: ") + key + " is missing or empty\n");
    }
}

} // namespace
