/*
 * Tests the configuration reader and checker by writing a file into a temporary directory, reading
 * it with read_config_ini into a zero-initialised mm_config and, for check_config, judging the
 * parsed result. kGoodIni passes every check, so most cases append one line to it and rely on the
 * last occurrence of a key winning. Table rows pair a text with a lambda over the parsed fields or
 * with the exact message expected. Fatal cases expect the run to end and compare what it printed
 * before exiting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "captured_output.h"
#include "exit_output.h"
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

// One table row: what labels failures through SCOPED_TRACE, ini is the whole file text, and check
// inspects the parsed configuration.
struct ReadCase {
    const char *what;
    std::string ini;
    std::function<void(const mm_config &)> check;
};

// Each call gets its own temporary directory, so no file survives between cases; cfg starts
// zero-initialised, which the absent-key case relies on. The reader's console output comes back
// through printed when asked for.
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
    // Of these 250 bytes, 248 are used: "RESULT_DIR " (11) plus 248 makes a 259-character line,
    // the longest the reader takes whole.
    const std::string long_path(250, 'p');
    const ReadCase cases[] = {
        {"every key", kGoodIni + std::string("STATION_LOC /loc.txt\n"),
         [](const mm_config &c) {
             // Whole numbers parse exactly, so the exact double comparisons below hold.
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
             // A leading ';', '#' or '%' makes the whole line a comment, so none of the three keys
             // is set.
             EXPECT_STREQ(c.log_dir, "");
             EXPECT_STREQ(c.spe_dir, "");
             EXPECT_STREQ(c.r_l_dir, "");
         }},
        {"a byte-order mark before the first key", "\xEF\xBB\xBFSIG_NOISE_MIN 3\nLOG_DIR /x\n",
         [](const mm_config &c) {
             // Without skipping the mark, the first key would start with three extra bytes and
             // match nothing, leaving sig_noise_min at 0.
             EXPECT_EQ(c.sig_noise_min, 3.0);
             EXPECT_STREQ(c.log_dir, "/x");
         }},
        {"a byte-order mark before a first comment", "\xEF\xBB\xBF; KORMA\nRESULT_DIR /r\n",
         [](const mm_config &c) { EXPECT_STREQ(c.result_dir, "/r"); }},
        {"keys are case-sensitive", "log_dir /x\nLog_Dir /y\n",
         [](const mm_config &c) { EXPECT_STREQ(c.log_dir, ""); }},
        {"the last of two wins", "LOG_DIR /first\nPER_MIN_SEC 50\nLOG_DIR /second\nPER_MIN_SEC 70\n",
         [](const mm_config &c) {
             // Text keys are copied on each match and number texts overwritten before conversion,
             // so /second and 70 win.
             EXPECT_STREQ(c.log_dir, "/second");
             EXPECT_EQ(c.per_min_sec, 70.0);
         }},
        {"no default for an absent key", "LOG_DIR /x\n",
         [](const mm_config &c) {
             // Nothing fills absent keys: they keep read_ini's zero start, and only check_config
             // refuses them.
             EXPECT_EQ(c.window_len_minute, 0.0);
             EXPECT_STREQ(c.result_dir, "");
         }},
        {"blanks around a number", "PER_MAX_SEC \t300\t\n",
         [](const mm_config &c) { EXPECT_EQ(c.per_max_sec, 300.0); }},
        {"a second word that a later line drops", "SIG_NOISE_MIN 3 4\nLOG_DIR /my logs\n"
                                                  "SIG_NOISE_MIN 2.5\nLOG_DIR /logs\n",
         [](const mm_config &c) {
             // Trailing text is stored per key and overwritten on each match, so the 4 and the
             // "logs" of the earlier lines are forgotten once the later lines have none.
             EXPECT_EQ(c.sig_noise_min, 2.5);
             EXPECT_STREQ(c.log_dir, "/logs");
         }},
        {"an unknown key may have more words", "FOO a b c\nLOG_DIR /x\n",
         [](const mm_config &c) { EXPECT_STREQ(c.log_dir, "/x"); }},
        {"a text key without a value is empty", "LOG_DIR /x\nSPE_DIR /s\nSPE_DIR \n",
         [](const mm_config &c) {
             // A key with no word after it clears the field, even after an earlier value.
             EXPECT_STREQ(c.log_dir, "/x");
             EXPECT_STREQ(c.spe_dir, "");
         }},
        {"a bad number that a later line replaces", "PER_MIN_SEC sixty\nPER_MIN_SEC 60\n",
         [](const mm_config &c) { EXPECT_EQ(c.per_min_sec, 60.0); }},
        {"unknown keys and blank lines", "\nFOO /bar\n\n  \nLOG_DIR /x\n",
         [](const mm_config &c) { EXPECT_STREQ(c.log_dir, "/x"); }},
        {"CRLF line ends", "LOG_DIR /x\r\nPER_MAX_SEC 300\r\n",
         [](const mm_config &c) {
             // The carriage return counts as a blank: it must end up neither in the value nor as
             // text after it.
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
             // The 412-byte comment is too long, but the comment test comes before the length
             // check and the rest of the line is drained, so the LOG_DIR near its end is never
             // read as a key.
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
    // rfind from position 0 tests that the output starts with " file "; the temporary directory
    // varies, so only the file name and line end are matched.
    EXPECT_EQ(out.rfind(" file ", 0), 0u);
    EXPECT_NE(out.find("KORMA_1_17.ini opened \n"), std::string::npos);
}

TEST(ReadConfigIni, MissingFileOrOverlongLineEndsTheRun)
{
    CMmProcess p;
    mm_config cfg{};
    // qln_fatal ends with exit code 255; the anchored pattern requires the open failure to be the
    // only text seen.
    EXPECT_EXIT(on_stderr([&] { p.read_config_ini("/nonexistent/KORMA_1_17.ini", &cfg); }),
                testing::ExitedWithCode(255), "^ pn to open /nonexistent/KORMA_1_17.ini\n$");
    TempDir dir;
    const std::string path = dir.file("KORMA_1_17.ini");
    // 12 + 300 bytes, well past 259, so the reader stops at this first line.
    ASSERT_TRUE(write_file(path, "RESULT_DIR /" + std::string(300, 'r') + "\n"));
    EXPECT_EXIT(on_stderr([&] { p.read_config_ini(path.c_str(), &cfg); }),
                testing::ExitedWithCode(255), "line too long");
}

// A number key's last value must scan whole as a finite number, and any
// key's last value be one word: the run ends before anything else is done,
// naming the key and its text (control bytes escaped).
TEST(ReadConfigIni, NumbersScanWholeAndValuesAreOneWord)
{
    // line is appended to kGoodIni; message is the whole fatal output after the opening notice. A
    // bare key, or one followed only by blanks, is reported as having no value, and a later empty
    // line overrides an earlier 60.
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {"DELTA_MIN_DEG fifteen\n", " pb in configuration: DELTA_MIN_DEG fifteen is not a number\n"},
        {"DELTA_MAX_DEG 1S0\n", " pb in configuration: DELTA_MAX_DEG 1S0 is not a number\n"},
        {"SIG_NOISE_MIN 2.5x\n", " pb in configuration: SIG_NOISE_MIN 2.5x is not a number\n"},
        {"WINDOW_LEN_MINUTE nan\n", " pb in configuration: WINDOW_LEN_MINUTE nan is not a number\n"},
        {"PER_MAX_SEC inf\n", " pb in configuration: PER_MAX_SEC inf is not a number\n"},
        {"SECURE_MARGIN_SEC 1e999\n",
         " pb in configuration: SECURE_MARGIN_SEC 1e999 is not a number\n"},
        {"PER_MIN_SEC 6\x1b[2J0\n", " pb in configuration: PER_MIN_SEC 6\\x1b[2J0 is not a number\n"},
        {"PER_MIN_SEC\n", " pb in configuration: PER_MIN_SEC has no value\n"},
        {"PER_MIN_SEC   \t\n", " pb in configuration: PER_MIN_SEC has no value\n"},
        {"PER_MIN_SEC 60\nPER_MIN_SEC\n", " pb in configuration: PER_MIN_SEC has no value\n"},
        // A value is one word: the rest of the line is not dropped.
        {"SIG_NOISE_MIN 3 4\n", " pb in configuration: SIG_NOISE_MIN has text after its value 3: 4\n"},
        {"SIG_NOISE_MIN 2.5 ratio\r\n",
         " pb in configuration: SIG_NOISE_MIN has text after its value 2.5: ratio\n"},
        {"LOG_DIR /my logs\n", " pb in configuration: LOG_DIR has text after its value /my: logs\n"},
        {"RESULT_DIR /r \x1b[2J\n",
         " pb in configuration: RESULT_DIR has text after its value /r: \\x1b[2J\n"},
    };
    TempDir dir;
    const std::string path = dir.file("KORMA_1_17.ini");
    CMmProcess p;
    mm_config cfg{};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Appending to kGoodIni leaves the added line as the only fault; the file is rewritten for
        // each case.
        ASSERT_TRUE(write_file(path, kGoodIni + std::string(c.line)));
        const std::string out =
            output_of_exit(dir.file("out.txt"), [&] { p.read_config_ini(path.c_str(), &cfg); });
        // The first printed line, naming the opened file, is dropped, leaving only the fatal
        // message.
        EXPECT_EQ(out.substr(out.find('\n') + 1), c.message);
    }
}

// A configuration line too long is named with its first 40 bytes, control
// bytes escaped: a binary file never drives the terminal.
TEST(ReadConfigIni, OverlongLineIsEchoedPrintable)
{
    TempDir dir;
    const std::string path = dir.file("KORMA_1_17.ini");
    ASSERT_TRUE(write_file(path, "RESULT_DIR /\x1b]0;x\x07\x01" + std::string(300, 'r') + "\n"));
    CMmProcess p;
    mm_config cfg{};
    const std::string out = output_of_exit(dir.file("out.txt"), [&] { p.read_config_ini(path.c_str(), &cfg); });
    // Only the first 40 bytes are echoed: "RESULT_DIR /" (12), the seven control-sequence bytes
    // and 21 'r's, each control byte written as \xNN.
    EXPECT_NE(out.find("in " + path + ": RESULT_DIR /\\x1b]0;x\\x07\\x01rrr"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(CheckConfig, RefusesEmptyDirectoriesAndUnusableSettings)
{
    // A null message means check_config accepts the appended line; otherwise it is what follows "
    // pb in configuration: " on the single line printed. The window is 40 minutes (2400 s) and
    // PER_MAX_SEC 300 s: 4.9 minutes gives 294 s and fails, 5 gives exactly 300 s and passes, and
    // a margin of 2400 equals the window and fails.
    const struct {
        const char *extra; // appended to the good configuration
        const char *message;
    } cases[] = {
        {"", nullptr},
        {"RESULT_DIR \"\"\n", nullptr}, // a quoted empty text is a name like any other
        {"MODEL_NAME ubo\n", nullptr},
        {"WINDOW_LEN_MINUTE 0\n", "WINDOW_LEN_MINUTE must be > 0 (0)"},
        {"WINDOW_LEN_MINUTE -5\n", "WINDOW_LEN_MINUTE must be > 0 (-5)"},
        {"PER_MIN_SEC 0\n", "PER_MIN_SEC must be > 0 (0)"},
        {"PER_MIN_SEC -60\n", "PER_MIN_SEC must be > 0 (-60)"},
        {"PER_MAX_SEC 60\n", "PER_MAX_SEC (60) must be > PER_MIN_SEC (60)"},
        {"PER_MAX_SEC 20\n", "PER_MAX_SEC (20) must be > PER_MIN_SEC (60)"},
        // The window: at least the longest period, at most a day.
        {"WINDOW_LEN_MINUTE 1e-9\n", "WINDOW_LEN_MINUTE (1e-09) must hold PER_MAX_SEC (300 s)"},
        {"WINDOW_LEN_MINUTE 4.9\n", "WINDOW_LEN_MINUTE (4.9) must hold PER_MAX_SEC (300 s)"},
        {"WINDOW_LEN_MINUTE 5\n", nullptr},
        {"WINDOW_LEN_MINUTE 1440\nSECURE_MARGIN_SEC 600\n", nullptr},
        {"WINDOW_LEN_MINUTE 1440.5\n", "WINDOW_LEN_MINUTE must be at most 1440 (one day) (1440.5)"},
        {"WINDOW_LEN_MINUTE 1e9\n", "WINDOW_LEN_MINUTE must be at most 1440 (one day) (1e+09)"},
        // The margin: from 0 to below the window's length.
        {"SECURE_MARGIN_SEC 0\n", nullptr},
        {"SECURE_MARGIN_SEC 2399.5\n", nullptr},
        {"SECURE_MARGIN_SEC 2400\n", "SECURE_MARGIN_SEC must be >= 0 and below the window's 2400 s (2400)"},
        {"SECURE_MARGIN_SEC 1e300\n", "SECURE_MARGIN_SEC must be >= 0 and below the window's 2400 s (1e+300)"},
        {"SECURE_MARGIN_SEC -1e300\n", "SECURE_MARGIN_SEC must be >= 0 and below the window's 2400 s (-1e+300)"},
        // Distances: within 0..180, the minimum below the maximum.
        {"DELTA_MIN_DEG 0\nDELTA_MAX_DEG 180\n", nullptr},
        {"DELTA_MIN_DEG -1\n", "DELTA_MIN_DEG must be within 0 and 180 (-1)"},
        {"DELTA_MAX_DEG 180.5\n", "DELTA_MAX_DEG must be within 0 and 180 (180.5)"},
        {"DELTA_MIN_DEG 160\n", "DELTA_MAX_DEG (160) must be > DELTA_MIN_DEG (160)"},
        {"DELTA_MIN_DEG 20\nDELTA_MAX_DEG 15\n", "DELTA_MAX_DEG (15) must be > DELTA_MIN_DEG (20)"},
        {"SIG_NOISE_MIN 0\n", nullptr},
        {"SIG_NOISE_MIN -3\n", "SIG_NOISE_MIN must be >= 0 (-3)"},
        {"MODEL_NAME prem\n", "MODEL_NAME must be ubo or zel (prem)"},
        {"MODEL_NAME ZEL\n", "MODEL_NAME must be ubo or zel (ZEL)"},
        // Only a control character is refused, named with its place; a
        // Latin-1 or UTF-8 name, a backslash are names like any other.
        {"LOG_DIR /log\x1b[31m\n", "LOG_DIR holds a control character (\\x1b at byte 5): /log\\x1b[31m"},
        {"RESULT_DIR out/r\xe9s\x9b\n",
         "RESULT_DIR holds a control character (\\x9b at byte 8): out/r\\xe9s\\x9b"},
        {"SPE_DIR spe\xc2\x85\n", "SPE_DIR holds a control character (\\xc2\\x85 at byte 4): spe\\xc2\\x85"},
        {"RESULT_DIR out/r\xe9sultats\nLOG_DIR log/\xc3\xa9t\xc3\xa9\nSPE_DIR a\\b\n", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra);
        // The checker sees exactly what the reader parsed from the file, last occurrences
        // included.
        mm_config cfg = read_ini(kGoodIni + std::string(c.extra));
        bool ok = false;
        const std::string out = captured([&] { ok = check_config(&cfg); });
        // A passing case must also print nothing.
        EXPECT_EQ(ok, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_EQ(out, std::string(" pb in configuration: ") + c.message + "\n");
        } else {
            EXPECT_EQ(out, "");
        }
    }
    // The eight text keys marked required in config_keys; MODEL_NAME and STATION_LOC are not among
    // them.
    const char *dir_keys[] = {"RESULT_DIR",   "R_L_DIR",      "SPE_DIR",         "LOG_DIR",
                              "RESPONSE_DIR", "LOG_FOR_RESP", "EARTH_MODEL_DIR", "STATION_BAD"};
    for (const char *key : dir_keys) {
        SCOPED_TRACE(key);
        std::string ini = kGoodIni;
        const size_t at = ini.find(std::string(key) + " ");
        ASSERT_NE(at, std::string::npos);
        // A leading '#' turns the key's line into a comment, so its field stays empty while every
        // other key keeps its good value, and the message must name this key.
        ini.insert(at, "#");
        mm_config cfg = read_ini(ini);
        bool ok = true;
        const std::string out = captured([&] { ok = check_config(&cfg); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, std::string(" pb in configuration: ") + key + " is missing or empty\n");
    }
}

} // namespace
