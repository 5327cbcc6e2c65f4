// The KORMA program run as a subprocess, standard input from /dev/null.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dir_listing.h"
#include "model_files.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

// Event directory the run makes under RESULT_DIR for the date, time and region the arguments give.
const char kEvent[] = "RES_2009_02_18_21_53_kermadec";

// Each test gets a fresh root with cfg, data, work, tmp and resp; SetUp points TOLVACFGDIR,
// QLN_TMP and TMP at the root's directories.
struct Program : ::testing::Test {
    TempDir root;
    ModelFiles model;
    std::string cfg_dir, data, work, tmp;
    ScopedEnv tolva{"TOLVACFGDIR", nullptr};
    ScopedEnv qln_tmp{"QLN_TMP", nullptr};
    ScopedEnv list_tmp{"TMP", nullptr};

    std::string at(const std::string &rel) const { return root.file(rel); }

    void SetUp() override
    {
        // mkdir fails on an existing directory, so a leftover root fails the set-up.
        for (const char *d : {"cfg", "data", "work", "tmp", "resp"})
            ASSERT_EQ(mkdir(at(d).c_str(), 0700), 0);
        cfg_dir = at("cfg");
        data = at("data");
        work = at("work");
        tmp = at("tmp");
        setenv("TOLVACFGDIR", cfg_dir.c_str(), 1);
        setenv("QLN_TMP", tmp.c_str(), 1);
        setenv("TMP", tmp.c_str(), 1);
        // The zel files come before the configuration, which names model.dir as EARTH_MODEL_DIR.
        model.zel();
        write_ini("");
        // STATION_BAD must name an existing file (EndingsOfASacAsciiRun); this line is what makes
        // BAD a bad station in SacAsciiRunLoadsEveryStation.
        ASSERT_TRUE(write_file(at("bad.txt"), "XXXX BAD\n"));
    }

    // The configuration, every directory inside the test's root, with
    // `extra` lines appended (a later key wins).
    void write_ini(const std::string &extra)
    {
        const std::string r = root.path();
        // The band 60..300 s lies within the zel periods 20..330 s and SIG_NOISE_MIN is 3, so the
        // default set-up passes the model checks.
        ASSERT_TRUE(write_file(cfg_dir + "/KORMA_1_17.ini",
                               "; KORMA test configuration\nRESULT_DIR " + r + "/res\nR_L_DIR " + r
                                   + "/rl\nSPE_DIR " + r + "/spe\nLOG_DIR " + r
                                   + "/logs\nRESPONSE_DIR " + r + "/resp\nLOG_FOR_RESP " + r
                                   + "/mod\nEARTH_MODEL_DIR " + model.dir.path()
                                   + "\nMODEL_NAME zel\n"
                                   + "STATION_BAD " + r + "/bad.txt\nWINDOW_LEN_MINUTE 40\n"
                                   + "DELTA_MIN_DEG 10\nDELTA_MAX_DEG 160\nSECURE_MARGIN_SEC 100\n"
                                   + "SIG_NOISE_MIN 3\nPER_MIN_SEC 60\nPER_MAX_SEC 300\n" + extra));
    }

    static std::vector<std::string> args(const std::string &format, const std::string &dir,
                                         const std::string &select = "*.LHZ.*")
    {
        // Nine arguments; with the program name that makes the 10 the usage asks for.
        return {format, dir, "18/02/2009", "21:53:45", "-27.41", "-176.42", "25", select,
                "kermadec"};
    }

    // Every message of the program goes to standard output.
    RunResult run(const std::vector<std::string> &a)
    {
        // Run in work, so a configuration looked for in the working directory is looked for there.
        RunResult r = run_program(KORMA_EXE, a, work);
        // Nothing may reach standard error.
        EXPECT_EQ(r.err, "");
        return r;
    }

    void put_station(const std::string &sta, std::initializer_list<const char *> comps)
    {
        for (const char *c : comps) {
            SacAscii s;
            s.station = sta;
            s.kcmpnm = std::string("LH") + c;
            // Every channel holds the same 100-sample ramp; 2009.049 is day 49, 18 February, as
            // the arguments' date.
            s.samples = ramp(0, 100);
            ASSERT_TRUE(write_file(data + "/2009.049.21.53.G." + sta + ".00.LH" + c + ".SAC",
                                   s.text()));
        }
    }
};

TEST_F(Program, WrongArgumentCountPrintsTheUsage)
{
    // n counts the program name: 9 drops "kermadec", 11 appends one "extra".
    for (int n : {9, 11}) {
        std::vector<std::string> a = args("SAC_ASCII", data);
        a.resize(static_cast<size_t>(n - 1), "extra");
        const RunResult r = run(a);
        // A wrong count prints the usage and the arguments, and still ends with status 0.
        EXPECT_EQ(r.status, 0);
        std::string expected = " file " + cfg_dir + "/KORMA_1_17.ini opened \n"
                               "KORMA version 1_17 \n needs  10 arguments\n example: \n"
                               "KORMA_1_17 SAC_ASCII  /home/Public/Signal/Sac_ascii/"
                               "2009_02_18_kermadec/00   18/02/2009 21:53:45 -27.41 -176.42 25 "
                               "*.LHZ.* kermadec\n"
                               "nArg: " + std::to_string(n) + "\n";
        // Each argument is echoed with its place from 1.
        for (size_t i = 0; i < a.size(); i++)
            expected += std::to_string(i + 1) + " : " + a[i] + "\n";
        expected += " number of arguments is incorrect\n";
        EXPECT_EQ(r.out, expected);
    }
}

// The usage needs no configuration: no argument, -h and --help print it
// with where the configuration file is looked for, and end with status 0.
TEST_F(Program, HelpWithoutConfiguration)
{
    const std::string ini = cfg_dir + "/KORMA_1_17.ini";
    // The configuration is removed to show that help reads none.
    remove(ini.c_str());
    const std::string usage =
        "KORMA version 1_17 \n needs  10 arguments\n example: \n"
        "KORMA_1_17 SAC_ASCII  /home/Public/Signal/Sac_ascii/2009_02_18_kermadec/00   "
        "18/02/2009 21:53:45 -27.41 -176.42 25 *.LHZ.* kermadec\n"
        " usage: KORMA FORMAT DATA_DIR DD/MM/YYYY HH:MM:SS LAT LON DEPTH PATTERN REGION\n";
    const std::string where = " configuration file: $TOLVACFGDIR/KORMA_1_17.ini, or "
                              "KORMA_1_17.ini in the working directory when TOLVACFGDIR is "
                              "unset or empty\n";
    for (const std::vector<std::string> &a :
         {std::vector<std::string>{}, std::vector<std::string>{"-h"},
          std::vector<std::string>{"--help"}}) {
        SCOPED_TRACE(a.empty() ? "no argument" : a[0]);
        const RunResult r = run(a);
        EXPECT_EQ(r.status, 0);
        // rfind at 0 returning 0 is a starts-with test.
        EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
        // The tail names the path tried through TOLVACFGDIR and that it is missing.
        const std::string tail = where + "   TOLVACFGDIR=" + cfg_dir + ": " + ini + " not found\n";
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    }
    // A configuration in the working directory, found when TOLVACFGDIR is unset or empty.
    ASSERT_TRUE(write_file(work + "/KORMA_1_17.ini", "; here\n"));
    // Set but empty counts as unset: it would name the root.
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        ScopedEnv env("TOLVACFGDIR", value);
        const RunResult r = run({"--help"});
        EXPECT_EQ(r.status, 0);
        const std::string tail =
            where + "   TOLVACFGDIR is unset or empty: KORMA_1_17.ini found\n";
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    }
}

TEST_F(Program, MissingConfigurationEndsBeforeTheBanner)
{
    remove((cfg_dir + "/KORMA_1_17.ini").c_str());
    const RunResult r = run(args("SAC_ASCII", data));
    // Status 255 is an exit with -1 seen as an unsigned byte.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, " pn to open " + cfg_dir + "/KORMA_1_17.ini\n");
    // Without TOLVACFGDIR the file is looked for in the working directory.
    unsetenv("TOLVACFGDIR");
    const RunResult w = run(args("SAC_ASCII", data));
    EXPECT_EQ(w.status, 255);
    EXPECT_EQ(w.out, " pn to open KORMA_1_17.ini\n");
}

TEST_F(Program, BadConfigurationOrArgumentCreatesNothing)
{
    const std::string ini_path = cfg_dir + "/KORMA_1_17.ini";
    const std::string good = read_file(ini_path);
    // Comments a key out by putting '#' before its first "KEY " in the good text.
    const auto without = [&](const std::string &key) {
        std::string ini = good;
        ini.insert(ini.find(key + " "), "#");
        return ini;
    };
    std::vector<std::string> bad_lat = args("SAC_ASCII", data);
    bad_lat[4] = "x";
    std::vector<std::string> hex_lat = args("SAC_ASCII", data);
    hex_lat[4] = "0x1A";
    // Each case: configuration text, arguments, and the message the output must end with.
    const struct {
        std::string ini;
        std::vector<std::string> a;
        std::string message;
    } cases[] = {
        {without("LOG_DIR"), args("SAC_ASCII", data),
         " pb in configuration: LOG_DIR is missing or empty\n"},
        {without("RESULT_DIR"), args("SAC_BIN", data),
         " pb in configuration: RESULT_DIR is missing or empty\n"},
        {good + "PER_MAX_SEC 30\n", args("SAC_ASCII", data),
         " pb in configuration: PER_MAX_SEC (30) must be > PER_MIN_SEC (60)\n"},
        {good, bad_lat, " pb to read latitude (argument 5): x\n"},
        {good, hex_lat, " pb to read latitude (argument 5): 0x1A\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(write_file(ini_path, c.ini));
        const RunResult r = run(c.a);
        EXPECT_EQ(r.status, 255);
        const size_t at_msg = r.out.find(c.message);
        EXPECT_NE(at_msg, std::string::npos) << r.out;
        // The message must be the last output: nothing printed after it.
        EXPECT_EQ(at_msg + c.message.size(), r.out.size());
        // No result or log directory may be made by a refused run.
        EXPECT_FALSE(file_exists(at("res")));
        EXPECT_FALSE(file_exists(at("logs")));
    }
}

// A directory name that is not UTF-8 (Latin-1) is a name like any other,
// in the configuration as in the data-directory argument: the run is made
// there and the closing lines name it escaped. Only a control character is
// refused, said with its place, before anything is made.
TEST_F(Program, OnlyAControlCharacterIsRefusedInADirectoryName)
{
    // The literal is split so the hex escape ends at e9 instead of taking the following "e" as a
    // hex digit.
    const std::string latin_data = at("donn\xe9""es");
    ASSERT_EQ(mkdir(latin_data.c_str(), 0700), 0);
    data = latin_data;
    put_station("KONO", {"Z"});
    write_ini("RESULT_DIR " + at("r\xe9sultats") + "\nLOG_DIR " + at("journ\xe9""e") + "\n");
    const RunResult r = run(args("SAC_ASCII", data));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(file_exists(at("r\xe9sultats/") + kEvent + "/Mm_R_result.txt"));
    EXPECT_TRUE(file_exists(at("journ\xe9""e/run.log")));
    // A non-UTF-8 byte is shown as the text \xe9.
    EXPECT_NE(r.out.find("file: " + at("donn\\xe9es") + "/2009.049.21.53.G.KONO.00.LHZ.SAC\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("ALL RESULTS are written in " + at("journ\\xe9e")
                         + "\n result tables are in " + at("r\\xe9sultats/") + kEvent + "\n"),
              std::string::npos)
        << r.out;
    // No raw 0xe9 byte anywhere in the output.
    EXPECT_EQ(r.out.find('\xe9'), std::string::npos);

    // "res" and "log" have the same length, so both control characters stand at the byte just
    // after the root's path and a slash, counted from 1.
    const size_t place = at("res").size() + 1;
    // 0x9b appended to the data directory, reported at byte data.size() + 1.
    std::vector<std::string> c1_data = args("SAC_ASCII", data + "\x9b");
    const struct {
        std::string ini;
        std::vector<std::string> a;
        std::string message;
    } refused[] = {
        {"RESULT_DIR " + at("res\x1b[2J") + "\n", args("SAC_ASCII", data),
         " pb in configuration: RESULT_DIR holds a control character (\\x1b at byte "
             + std::to_string(place) + "): " + at("res\\x1b[2J") + "\n"},
        {"LOG_DIR " + at("log\xc2\x85") + "\n", args("SAC_ASCII", data),
         " pb in configuration: LOG_DIR holds a control character (\\xc2\\x85 at byte "
             + std::to_string(place) + "): " + at("log\\xc2\\x85") + "\n"},
        {"", c1_data,
         " pb: argument 2 holds a control character (\\x9b at byte "
             + std::to_string(data.size() + 1) + "): " + at("donn\\xe9es\\x9b") + "\n"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message);
        // Directories of the earlier good run are removed so their absence afterwards shows the
        // refused run made none.
        const char *made[] = {"r\xe9sultats", "journ\xe9""e", "rl", "spe", "mod"};
        for (const char *d : made)
            std::filesystem::remove_all(at(d));
        write_ini(c.ini);
        const RunResult bad = run(c.a);
        EXPECT_EQ(bad.status, 255);
        ASSERT_GE(bad.out.size(), c.message.size()) << bad.out;
        EXPECT_EQ(bad.out.substr(bad.out.size() - c.message.size()), c.message);
        for (const char *d : made)
            EXPECT_FALSE(file_exists(at(d))) << d;
        EXPECT_FALSE(file_exists(at("res")));
        EXPECT_FALSE(file_exists(at("logs")));
    }
}

// An Earth-model file laid out otherwise than its layout, or periods that
// do not cover the band, end the run at its set-up: status 255, the file
// and line named, nothing made. A file that keeps its layout but starts
// with a byte-order mark is read.
TEST_F(Program, EarthModelsAreCheckedBeforeAnythingIsMade)
{
    const std::string rper = model.path("rper", "zel");
    const std::string lov_per = model.path("lov_per", "zel");
    const std::string grid = model.path("mod_cro", "zel");
    // n lines of first + step*k, one period a line.
    const auto periods = [](int first, int n, int step = 10) {
        std::string t;
        for (int k = 0; k < n; k++)
            t += std::to_string(first + step * k) + "\n";
        return t;
    };
    const struct {
        const char *what;
        std::string file, text, ini, message;
    } cases[] = {
        {"decreasing periods", rper, "20\n40\n30\n" + periods(50, 29), "",
         " pb to read " + rper + " line 3: period 30 after 40: the periods must increase\n"},
        {"negative periods", lov_per, periods(-330, 32), "",
         " pb to read " + lov_per + " line 1: period -330 is not above 0\n"},
        {"a period too many", lov_per, "10\n" + periods(20, 32), "",
         " pb to read " + lov_per + " line 33: \"330\" after the end of its layout (32 periods)\n"},
        {"a code too many", grid, "1" + read_file(grid), "",
         " pb to read " + grid + " line 36: more than the 36 x 72 codes of the grid\n"},
        {"periods below the band", rper, periods(2, 32, 1), "",
         " pb: the band PER_MIN_SEC..PER_MAX_SEC (60 to 300 s) is not within the periods of "
             + rper + " (2 to 33 s), whose values correct the attenuation (model zel)\n"},
        {"a band beyond the periods", rper, periods(20, 32), "PER_MIN_SEC 10\n",
         " pb: the band PER_MIN_SEC..PER_MAX_SEC (10 to 300 s) is not within the periods of "
             + rper + " (20 to 330 s), whose values correct the attenuation (model zel)\n"},
        {"no period for the window", rper, periods(20, 32), "PER_MIN_SEC 5\nPER_MAX_SEC 15\n",
         " pb: no period of " + rper + " is at or below PER_MAX_SEC (15 s): no signal window "
                                       "can be placed\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The model is rewritten for each case so only the one file named in the case is broken.
        model.zel();
        write_ini(c.ini);
        ASSERT_TRUE(write_file(c.file, c.text));
        const RunResult r = run(args("SAC_ASCII", data));
        EXPECT_EQ(r.status, 255);
        ASSERT_GE(r.out.size(), c.message.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - c.message.size()), c.message) << r.out;
        EXPECT_FALSE(file_exists(at("res")));
        EXPECT_FALSE(file_exists(at("logs")));
    }
    model.zel();
    write_ini("");
    for (const std::string &f : {rper, grid})
        ASSERT_TRUE(write_file(f, "\xEF\xBB\xBF" + read_file(f)));
    put_station("KONO", {"Z"});
    // Status 1 is the ending of every completed SAC_ASCII run in these tests.
    EXPECT_EQ(run(args("SAC_ASCII", data)).status, 1);
}

// A directory of the run whose parent is missing is reported as it is
// created: the run ends there, before any station or table.
TEST_F(Program, DirectoryThatCannotBeCreatedEndsTheRun)
{
    // The parent "missing" does not exist, so creating the directory itself fails.
    const std::string missing = at("missing/dir");
    for (const char *key : {"RESULT_DIR", "R_L_DIR", "SPE_DIR", "LOG_DIR", "LOG_FOR_RESP"}) {
        SCOPED_TRACE(key);
        write_ini(std::string(key) + " " + missing + "\n");
        put_station("KONO", {"Z"});
        const RunResult r = run(args("SAC_ASCII", data));
        EXPECT_EQ(r.status, 255);
        const std::string end = " pb to create the directory " + missing + "\n";
        ASSERT_GE(r.out.size(), end.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
        // No "file: " line shows that no station was read.
        EXPECT_EQ(r.out.find("file: "), std::string::npos);
    }
}

// Three stations: KONO with three channels, ANMO with its vertical alone and
// BAD in the bad-station list, all nearer than DELTA_MIN_DEG. An earlier
// run's files are replaced, but the linear-fit table is kept and grows.
// No station is accepted: the result table holds the statistics alone.
TEST_F(Program, SacAsciiRunLoadsEveryStation)
{
    put_station("KONO", {"Z", "E", "N"});
    put_station("ANMO", {"Z"});
    put_station("BAD", {"Z", "E", "N"});
    const std::string event = at("res/") + kEvent;
    ASSERT_EQ(mkdir(at("res").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(event.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(at("logs").c_str(), 0700), 0);
    // Planted earlier-run files: the result table and ALLPARAM.LOG are to be replaced or removed,
    // the fit table extended.
    ASSERT_TRUE(write_file(event + "/Mm_R_result.txt", "old\n"));
    ASSERT_TRUE(write_file(event + "/ALLPARAM.LOG", "old\n"));
    ASSERT_TRUE(write_file(event + "/Res_R_linear_fit.txt", "old fit\n"));
    ASSERT_TRUE(write_file(at("logs/run.log"), "old run\n"));

    const RunResult r = run(args("SAC_ASCII", data));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Number of arguments is OK\nFormat: SAC_ASCII\nsSelect: *.LHZ.*\n"
                         "sRegion: kermadec\njj day: 49 \nFormat: SAC_ASCII\n"),
              std::string::npos)
        << r.out;
    for (const char *sta : {"ANMO", "BAD", "KONO"})
        EXPECT_NE(r.out.find("file: " + data + "/2009.049.21.53.G." + sta + ".00.LHZ.SAC\n"),
                  std::string::npos);
    // The closing lines count the stations and name the log and result
    // directories; the closing display shows the Rayleigh result table.
    const std::string result = read_file(event + "/Mm_R_result.txt");
    // The new table starts with two empty lines and the origin-time header, replacing "old".
    EXPECT_EQ(result.rfind("\n\n#Origin time (TU): 2009/02/18 21:53:45.0\t", 0), 0u) << result;
    // The closing lines give counts, the log and result directories, then the whole Rayleigh
    // table.
    const std::string tail = " Rayleigh: stations measured 0, left out 3\n Love: stations "
                             "measured 0, left out 3\n\n\nALL RESULTS are written in "
                             + at("logs") + "\n result tables are in " + event
                             + "\n End of program \n" + result;
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);

    for (const char *d : {"rl", "spe", "logs", "mod"})
        EXPECT_TRUE(file_exists(at(d))) << d;
    // ALLPARAM.LOG is removed and not written again by a run that measures nothing.
    EXPECT_FALSE(file_exists(event + "/ALLPARAM.LOG"));
    const std::string fits = read_file(event + "/Res_R_linear_fit.txt");
    // The old fit text stays first, with this run's line appended.
    EXPECT_EQ(fits.rfind("old fit\n2009/02/18 21:53:45.0\t", 0), 0u) << fits;
    // Every station sits where the SacAscii defaults put it, so one delta and azimuth serve all;
    // 6.3 degrees is below DELTA_MIN_DEG 10.
    const std::string near = " delta:   6.3 azim:  10.4";
    // The run log is replaced and lists the files in name order: ANMO, BAD, KONO.
    EXPECT_EQ(read_file(at("logs/run.log")),
              "\nfile: " + data + "/2009.049.21.53.G.ANMO.00.LHZ.SAC\n"
              "RAYLEIGH SELECTION station :ANMO_G_00_LH_Z" + near + " bazim:189.9 \n"
              "* Rayleigh delta too small:ANMO" + near + "\n"
              "\nfile: " + data + "/2009.049.21.53.G.BAD.00.LHZ.SAC\nBAD bad station removed\n"
              "\nfile: " + data + "/2009.049.21.53.G.KONO.00.LHZ.SAC\n"
              "RAYLEIGH SELECTION station :KONO_G_00_LH_Z" + near + " bazim:189.9 \n"
              "* Rayleigh delta too small:KONO" + near + "\n");
    // Each station left out is named on the console with its run-log line.
    for (const std::string &line : {"* Rayleigh delta too small:ANMO" + near + "\n",
                                   std::string("BAD bad station removed\n"),
                                   "* Rayleigh delta too small:KONO" + near + "\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    const std::string debug = read_file(at("logs/debug.log"));
    // One channel for ANMO, three for a three-channel station.
    EXPECT_NE(debug.find("Number of channels 1\n"), std::string::npos);
    EXPECT_NE(debug.find("Number of channels 3\n"), std::string::npos);
    // The channel files were the run's own and are gone; the listing stays.
    EXPECT_EQ(dir_entries(tmp.c_str(), nullptr, LISTING_NAMES),
              std::vector<std::string>{"wkx_lst_dir.txt"});
}

// Every file and directory under dir, by path: a file with its content, a
// directory as "<dir>".
std::map<std::string, std::string> tree(const std::string &dir)
{
    // Keys are sorted paths, so two trees compare equal regardless of iteration order.
    std::map<std::string, std::string> t;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        t[e.path().string()] = e.is_directory() ? "<dir>" : read_file(e.path().string());
    return t;
}

// A mistyped rerun of an event measured before: every check that can fail
// runs before a directory is created or a result removed, so the earlier
// run's files stay byte-identical and nothing new appears.
TEST_F(Program, MistypedRerunLeavesThePreviousResults)
{
    put_station("KONO", {"Z", "E", "N"});
    put_station("ANMO", {"Z"});
    ASSERT_EQ(run(args("SAC_ASCII", data)).status, 1);
    const std::string event = at("res/") + kEvent;
    ASSERT_TRUE(file_exists(event + "/Mm_R_result.txt"));
    ASSERT_TRUE(file_exists(at("logs/run.log")));
    ASSERT_EQ(mkdir(at("da ta").c_str(), 0700), 0);
    const std::string a_file = at("a_file");
    ASSERT_TRUE(write_file(a_file, "x\n"));
    const std::map<std::string, std::string> before = tree(root.path());

    // Replaces one argument: index 0 is the format, 1 the data directory, 7 the pattern.
    const auto with = [&](int index, const std::string &value, const char *format = "SAC_ASCII") {
        std::vector<std::string> a = args(format, data);
        a[static_cast<size_t>(index)] = value;
        return a;
    };
    const struct {
        const char *what;
        std::vector<std::string> a;
        const char *qln_tmp; // null: unset
        int status;
        std::string ending;
    } cases[] = {
        {"format word run together", with(0, "SACASCII"), tmp.c_str(), 255,
         " pb: unknown format SACASCII: the format is SAC_ASCII, SAC_BIN or DURAX\n"},
        {"format word in lower case", with(0, "sac_ascii"), tmp.c_str(), 255,
         " pb: unknown format sac_ascii: the format is SAC_ASCII, SAC_BIN or DURAX\n"},
        {"pattern matching nothing", with(7, "*.LHX.*"), tmp.c_str(), 0,
         " no files *.LHX.* in " + data + " \n"},
        {"data directory missing", with(1, at("nodata")), tmp.c_str(), 255,
         " pb: data directory " + at("nodata") + " does not exist\n"},
        {"conversion of a missing directory", with(1, at("nodata"), "SAC_BIN"), tmp.c_str(), 255,
         " pb: data directory " + at("nodata") + " does not exist\n"},
        {"data directory a file", with(1, a_file), tmp.c_str(), 255,
         " pb: data directory " + a_file + " is not a directory\n"},
        {"data directory with a blank", with(1, at("da ta")), tmp.c_str(), 255,
         " listing of " + at("da ta") + " refused\n"},
        {"pattern with a semicolon", with(7, "*.LHZ.*;ls"), tmp.c_str(), 255,
         " listing of " + data + " refused\n"},
        {"QLN_TMP unset", args("SAC_ASCII", data), nullptr, 255,
         " pb: QLN_TMP is unset or empty: it must name a directory for the temporary channel "
         "file\n"},
        {"QLN_TMP empty", args("SAC_ASCII", data), "", 255,
         " pb: QLN_TMP is unset or empty: it must name a directory for the temporary channel "
         "file\n"},
        {"QLN_TMP a file", args("SAC_ASCII", data), a_file.c_str(), 255,
         " pb: QLN_TMP=" + a_file + " is not a directory this run can write in: Not a directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // QLN_TMP set for this case alone; null unsets it.
        ScopedEnv env("QLN_TMP", c.qln_tmp);
        const RunResult r = run(c.a);
        EXPECT_EQ(r.status, c.status);
        ASSERT_GE(r.out.size(), c.ending.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - c.ending.size()), c.ending);
        // "jj day" is printed once a run starts (SacAsciiRunLoadsEveryStation), so its absence
        // shows the run stopped at the checks.
        EXPECT_EQ(r.out.find("jj day"), std::string::npos);
        // Every file and directory, with its content, is as before the case.
        EXPECT_TRUE(tree(root.path()) == before);
    }
    // Not even the SAC_BIN conversion creates the missing data directory.
    EXPECT_FALSE(file_exists(at("nodata")));
}

// A TMP or QLN_TMP that access() calls writable but where no file can be
// made (/proc here, a root-squashed mount elsewhere) is found by the
// set-up, which tries to make one there: the run ends with its message and
// the reason before any directory of the run is made.
TEST_F(Program, DirectoriesWhereNoFileCanBeMade)
{
    put_station("KONO", {"Z"});
    // Snapshot taken after the station is in place, so any later change is the run's.
    const std::map<std::string, std::string> before = tree(root.path());
    const struct {
        const char *variable;
        std::string ending;
    } cases[] = {
        {"TMP", " pb: TMP=/proc is not a directory this run can write in: "},
        {"QLN_TMP", " pb: QLN_TMP=/proc is not a directory this run can write in: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable);
        ScopedEnv proc(c.variable, "/proc");
        const RunResult r = run(args("SAC_ASCII", data));
        EXPECT_EQ(r.status, 255);
        // Only the start is checked: the reason that follows comes from the system.
        EXPECT_NE(r.out.find(c.ending), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("jj day"), std::string::npos);
        EXPECT_TRUE(tree(root.path()) == before);
    }
}

TEST_F(Program, EndingsOfASacAsciiRun)
{
    put_station("KONO", {"Z"});
    // The bad-station file must exist.
    remove(at("bad.txt").c_str());
    RunResult r = run(args("SAC_ASCII", data));
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("pb to open :" + at("bad.txt") + ": No such file or directory\n"),
              std::string::npos);
    // A KEVNM that is a word (real files carry the event's name there) ends
    // the run: the date message, then the field, its value and the file.
    ASSERT_TRUE(write_file(at("bad.txt"), ""));
    SacAscii s;
    s.kevnm = "KERMADEC";
    s.samples = ramp(0, 10);
    const std::string file = data + "/2009.049.21.53.G.KONO.00.LHZ.SAC";
    ASSERT_TRUE(write_file(file, s.text()));
    r = run(args("SAC_ASCII", data));
    EXPECT_EQ(r.status, 255);
    const std::string end = " pb to read date\n KEVNM (header line 23, field 2) of " + file
                            + " is \"KERMADEC\", not an integer\n";
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
}

// A conversion run: the empty answer (end of input) converts every entry
// into the data directory, then the run ends as having no file to process.
TEST_F(Program, SacBinRunConvertsIntoTheDataDirectory)
{
    SacBin z;
    z.samples = {1.0f, 2.0f};
    ASSERT_TRUE(write_file(data + "/kono.z", z.file()));
    SacBin cut;
    cut.samples = {1.0f, 2.0f, 3.0f};
    // 632 header bytes plus two 4-byte samples: NPTS says 3 but the file holds 2.
    cut.keep = 632 + 8;
    ASSERT_TRUE(write_file(data + "/cut.z", cut.file()));
    // Standard input from /dev/null gives the empty answer, meaning ALL.
    const RunResult r = run(args("SAC_BIN", data));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(" " + data + " -> selection of SAC_BIN files ? [ enter for ALL ] "),
              std::string::npos);
    // The converted path and the next "file:" line run together with no newline between them.
    EXPECT_NE(r.out.find(data + "/kono.zfile: kono.z sresp:00\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" pb: NPTS 3 of " + data + "/cut.z, the file holds 2 samples: skipped\n"),
              std::string::npos);
    // After converting, the run lists an empty directory name and ends as having no file.
    const std::string none = " no files *.LHZ.* in  \n";
    EXPECT_EQ(r.out.substr(r.out.size() - none.size()), none);
    // Converted into the data directory under the SAC name plus ".ASC", samples in E format.
    const std::string converted = read_file(data + "/2009.049.21.53.G.KONO.00.LHZ.SAC.ASC");
    EXPECT_NE(converted.find("   1.000000E+00    2.000000E+00 \n"), std::string::npos);
}

} // namespace
