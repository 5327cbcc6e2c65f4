#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "captured_output.h"
#include "dir_listing.h"
#include "CSacFile.h"
#include "CUtil.h"
#include "korma_test_util.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

const char kZ[] = "2009.049.21.53.G.KONO.00.LHZ.SAC";
const char kE[] = "2009.049.21.53.G.KONO.00.LHE.SAC";
const char kN[] = "2009.049.21.53.G.KONO.00.LHN.SAC";

// A data directory, a log directory and QLN_TMP / TMP directories.
struct Loader : ::testing::Test {
    TempDir data, logs, tmp;
    KormaTmp env{tmp.path()};
    mm_config cfg{};
    station_record sta{};
    CSacFile sac;
    mat big = nullptr;
    std::string printed;

    void SetUp() override
    {
        strcpy(cfg.sac_ascii_dir, data.path().c_str());
        strcpy(cfg.debug_log, logs.file("debug.log").c_str());
    }
    void TearDown() override { free_mat(big); }

    // Writes the trace under name in the data directory.
    void put(const char *name, const SacAscii &s) { ASSERT_TRUE(write_file(data.file(name), s.text())); }

    static SacAscii channel(const char *kcmpnm, int second, int n = 100)
    {
        SacAscii s;
        s.kcmpnm = kcmpnm;
        s.second = second;
        s.samples = ramp(second, n);
        return s;
    }

    mat load(const char *name = kZ, int search = 1)
    {
        const std::string path = data.file(name);
        printed = captured([&] { big = sac.load_station_channels(search, path.c_str(), &sta, &cfg); });
        return big;
    }

    // Loads the vertical channel of 100 samples, edited, into a fresh record.
    mat load_edited(const std::function<void(SacAscii &)> &edit, int search)
    {
        SacAscii z = channel("LHZ", 0);
        edit(z);
        put(kZ, z);
        sta = station_record{};
        return load(kZ, search);
    }

    std::string debug() const { return read_file(logs.file("debug.log")); }
};

// Channels starting 0, 2 and 1 s after the minute, each sample equal to its
// second: every aligned row must read 2, 3, ..., 99.
TEST_F(Loader, ThreeChannelsAlignOnTheCommonWindow)
{
    put(kZ, channel("LHZ", 0));
    put(kE, channel("LHE", 2));
    put(kN, channel("LHN", 1));
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(sta.nvo, 3);
    EXPECT_EQ(sta.npts, 98);
    EXPECT_EQ(sac.npt_new, 98);
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 98; i++)
            ASSERT_EQ(big[k][i], 2.0 + i) << "row " << k << " column " << i;
    CUtil u;
    const double minute = u.date_to_sec70(2009, 2, 18, 21, 53, 0.0);
    EXPECT_EQ(sta.dStart, minute + 2.0);
    EXPECT_EQ(sac.dEnd, minute + 100.0);
    EXPECT_EQ(sac.start[0], minute);
    EXPECT_EQ(sac.start[1], minute + 2.0);
    EXPECT_EQ(sac.start[2], minute + 1.0);
    const std::string log = debug();
    EXPECT_NE(log.find("channel : 0 decalage 2 \n"), std::string::npos);
    EXPECT_NE(log.find("channel : 1 decalage 0 \n"), std::string::npos);
    EXPECT_NE(log.find("channel : 2 decalage 1 \n"), std::string::npos);
    EXPECT_NE(log.find("Number of channels 3\n"), std::string::npos);
    EXPECT_NE(log.find(" npt_new:98\n"), std::string::npos);
    // The record's header fields are those of the north file, read last.
    EXPECT_EQ(sta.second, 1);
    EXPECT_EQ(sta.day, 18);
    EXPECT_EQ(sta.month, 2);
    EXPECT_STREQ(sta.comp[0], "Z");
    EXPECT_STREQ(sta.comp[1], "E");
    EXPECT_STREQ(sta.comp[2], "N");
    EXPECT_STREQ(sta.band, "LH");
    EXPECT_STREQ(sta.unit[2], "V");
    EXPECT_STREQ(sta.network, "G");
    EXPECT_STREQ(sta.location, "00");
    EXPECT_EQ(sta.stla, -21.2);
    EXPECT_NE(printed.find(" searching horizontal comp.\n"), std::string::npos);
    // The channels passed through a temporary file of the load's own, gone
    // with it: QLN_TMP holds the listing file alone.
    EXPECT_EQ(dir_entries(tmp.path().c_str(), nullptr, LISTING_NAMES),
              std::vector<std::string>{"wkx_lst_dir.txt"});
}

// The channels above with their first samples set by B: the vertical
// referenced a day early with B = 86400 s, the east one at the minute with
// B = 2 s, the north one a second before it with B = 2 s. They align as
// above, and the horizontals are found by the day of the vertical's first
// sample (049), not of its reference time (048).
TEST_F(Loader, BeginTimeSetsEachChannelsFirstSample)
{
    const char *undefined4 = " -12345 -12345 -12345 -12345";
    SacAscii z = channel("LHZ", 0), e = channel("LHE", 2), n = channel("LHN", 1);
    z.jday = 48;
    z.line[2] = std::string("86400") + undefined4;
    e.second = 0;
    e.line[2] = std::string("2") + undefined4;
    n.minute = 52;
    n.second = 59;
    n.line[2] = std::string("2") + undefined4;
    put(kZ, z);
    put(kE, e);
    put(kN, n);
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(sta.nvo, 3);
    ASSERT_EQ(sac.npt_new, 98);
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 98; i++)
            ASSERT_EQ(big[k][i], 2.0 + i) << "row " << k << " column " << i;
    const double minute = date2sec70(2009, 2, 18, 21, 53, 0.0);
    EXPECT_EQ(sac.start[0], minute);
    EXPECT_EQ(sac.start[1], minute + 2.0);
    EXPECT_EQ(sac.start[2], minute + 1.0);
    // The record's date is the north channel's first sample.
    EXPECT_EQ(sta.jday, 49);
    EXPECT_EQ(sta.day, 18);
    EXPECT_EQ(sta.hour * 10000 + sta.minute * 100 + sta.second, 215301);
}

TEST_F(Loader, HorizontalSearchTable)
{
    const struct {
        const char *what;
        std::vector<std::string> files; // besides the vertical
        std::string location;           // KHOLE of every file
        std::string eol;
        int nvo;
        const char *horizontals; // what the station's line left out of Love says
    } cases[] = {
        {"both", {kE, kN}, "00", "\n", 3, ""},
        {"only N", {kN}, "00", "\n", 1, "north loaded, east not found"},
        {"only E", {kE}, "00", "\n", 1, "north not found, east loaded"},
        {"two E matches", {kE, "2009.049.22.10.G.KONO.00.LHE.SAC", kN}, "00", "\n", 1,
         "north loaded, east found 2 times"},
        {"another station's horizontals", {"2009.049.21.53.G.KONA.00.LHE.SAC",
                                           "2009.049.21.53.G.KONA.00.LHN.SAC"}, "00", "\n", 1,
         "north not found, east not found"},
        {"empty location", {"2009.049.21.53.G.KONO..LHE.SAC", "2009.049.21.53.G.KONO..LHN.SAC"},
         "-12345", "\n", 3, ""},
        {"CRLF", {kE, kN}, "00", "\r\n", 3, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        strcpy(cfg.sac_ascii_dir, dir.path().c_str());
        remove(cfg.debug_log);
        const auto write = [&](const std::string &name, const char *cmp, int second) {
            SacAscii s = channel(cmp, second);
            s.khole = c.location;
            s.eol = c.eol;
            if (name.find(".KONA.") != std::string::npos)
                s.station = "KONA";
            ASSERT_TRUE(write_file(dir.file(name), s.text()));
        };
        write(kZ, "LHZ", 0);
        for (const std::string &f : c.files)
            write(f, f.find("LHE") != std::string::npos ? "LHE" : "LHN", 1);
        sta = station_record{};
        const std::string path = dir.file(kZ);
        printed = captured([&] { big = sac.load_station_channels(1, path.c_str(), &sta, &cfg); });
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(sta.nvo, c.nvo);
        EXPECT_EQ(sac.horizontals, c.horizontals);
        EXPECT_NE(debug().find("Number of channels " + std::to_string(c.nvo) + "\n"),
                  std::string::npos);
        // One channel keeps the vertical's own 100 samples.
        EXPECT_EQ(sta.npts, c.nvo == 3 ? 99 : 100);
        EXPECT_EQ(big[0][0], c.nvo == 3 ? 1.0 : 0.0);
        if (c.location == "-12345") {
            EXPECT_STREQ(sta.location, "");
        }
        free_mat(big);
        big = nullptr;
    }
}

// A trace that is no regular file when it is opened (a FIFO or device put in
// place of a listed name) is left out at once, never waited on or read.
TEST_F(Loader, TracesThatAreNoRegularFileAreLeftOut)
{
    const std::string fifo = data.file(kZ);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {fifo, data.path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        remove(cfg.debug_log);
        printed = captured([&] { big = sac.load_station_channels(1, path.c_str(), &sta, &cfg); });
        EXPECT_EQ(big, nullptr);
        EXPECT_EQ(sac.rejection, "not a regular file");
        EXPECT_NE(debug().find("channel 0 rejected: " + path + " is not a regular file\n"),
                  std::string::npos);
    }
    // A horizontal likewise: the station keeps its other channels.
    FILE *t = tmpfile();
    ASSERT_NE(t, nullptr);
    sac.rejection.clear();
    captured([&] { EXPECT_EQ(sac.read_channel_to_temp(1, fifo.c_str(), t, &sta, &cfg), 0); });
    fclose(t);
    EXPECT_EQ(sac.rejection, "not a regular file");
}

TEST_F(Loader, HorizontalsThatCannotBeAlignedLeaveTheVerticalAlone)
{
    const struct {
        const char *what;
        SacAscii east;
        const char *log;
        const char *horizontals;
    } cases[] = {
        {"undefined SCALE", [] { SacAscii s = channel("LHE", 0); s.scale = -12345.0; return s; }(),
         nullptr, "north loaded, east header rejected (SCALE is undefined (-12345))"},
        {"other DELTA", [] { SacAscii s = channel("LHE", 0); s.delta = 0.5; return s; }(),
         "channel 1 rejected: DELTA differs from the vertical channel's\n",
         "north loaded, east header rejected (DELTA differs from the vertical channel's)"},
        {"no overlap", channel("LHE", 0, 100), "channels do not overlap: vertical alone\n",
         "the horizontal records do not overlap the vertical one"},
        {"short header", [] { SacAscii s = channel("LHE", 0); s.header_lines = 20; return s; }(),
         nullptr,
         "north loaded, east header rejected (header line 21 is missing or shorter than 5 "
         "characters)"},
        {"NPTS 0", [] { SacAscii s = channel("LHE", 0); s.npts = 0; return s; }(),
         "channel 1 rejected: NPTS is not positive\n",
         "north loaded, east header rejected (NPTS is not positive)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        remove(cfg.debug_log);
        put(kZ, channel("LHZ", 0));
        SacAscii east = c.east;
        if (std::string(c.what) == "no overlap")
            east.minute = 55; // starts after the vertical's last sample
        put(kE, east);
        put(kN, channel("LHN", 0));
        sta = station_record{};
        ASSERT_NE(load(), nullptr);
        EXPECT_EQ(sta.nvo, 1);
        EXPECT_EQ(sta.npts, 100);
        EXPECT_EQ(big[0][99], 99.0);
        EXPECT_EQ(sta.delta, 1.0);
        EXPECT_EQ(sac.horizontals, c.horizontals);
        if (c.log != nullptr) {
            EXPECT_NE(debug().find(c.log), std::string::npos) << debug();
        }
        free_mat(big);
        big = nullptr;
    }
}

TEST_F(Loader, ShortTraceIsZeroFilledAndUndefinedLocationIsEmpty)
{
    SacAscii z = channel("LHZ", 0, 7);
    z.npts = 10;
    z.khole = "-12345";
    put(kZ, z);
    ASSERT_NE(load(kZ, 0), nullptr);
    EXPECT_EQ(sta.nvo, 1);
    EXPECT_EQ(sta.npts, 10);
    EXPECT_EQ(big[0][6], 6.0);
    EXPECT_EQ(big[0][7], 0.0);
    EXPECT_EQ(big[0][9], 0.0);
    EXPECT_STREQ(sta.location, "");
    EXPECT_EQ(printed.find("searching"), std::string::npos);
}

// Vertical headers that are not accepted: the station is left out, with a
// debug-log line except for an undefined SCALE, and the reason kept for the
// line that names it (the reason of the debug-log line, when there is one).
TEST_F(Loader, RejectedHeaders)
{
    const struct {
        const char *what;
        std::function<void(SacAscii &)> edit;
        const char *log; // null: nothing logged
    } cases[] = {
        {"SCALE -12345", [](SacAscii &s) { s.scale = -12345.0; }, nullptr},
        {"empty line 12", [](SacAscii &s) { s.line[12] = ""; }, nullptr},
        {"line 12 of 3 characters", [](SacAscii &s) { s.line[12] = "abc"; }, nullptr},
        {"20 header lines", [](SacAscii &s) { s.header_lines = 20; }, nullptr},
        {"header line of 200 characters", [](SacAscii &s) { s.line[3] = std::string(200, '1'); },
         "channel 0 rejected: header line 3 is too long\n"},
        {"SCALE 0", [](SacAscii &s) { s.scale = 0.0; }, "channel 0 rejected: SCALE is 0 or not a number\n"},
        {"DELTA 0", [](SacAscii &s) { s.delta = 0.0; }, "channel 0 rejected: DELTA is not a positive number\n"},
        {"DELTA undefined", [](SacAscii &s) { s.delta = -12345.0; }, "DELTA is not a positive number"},
        {"NPTS -1", [](SacAscii &s) { s.line[16] = "0 6 -12345 -12345 -1"; }, "NPTS is not positive"},
        // Fuzz reproducer (region grid): a latitude of -270 gave a path
        // whose segments did not add up to the distance.
        {"STLA -270", [](SacAscii &s) { s.stla = -270.0; }, "STLA or STLO is not a station position"},
        {"STLA undefined", [](SacAscii &s) { s.stla = -12345.0; }, "STLA or STLO is not a station position"},
        {"STLO infinite", [](SacAscii &s) { s.line[7] = "-12345 0 inf 0 -12345"; }, "STLA or STLO is not a station position"},
        {"KSTNM undefined", [](SacAscii &s) { s.station = "-12345"; }, "KSTNM is undefined"},
        {"KSTNM of 32 characters", [](SacAscii &s) { s.station = std::string(32, 'S'); }, "KSTNM is too long"},
        {"KHOLE of 5 characters", [](SacAscii &s) { s.khole = "ABCDE"; }, "KHOLE is too long"},
        {"KCMPNM of 2 characters", [](SacAscii &s) { s.kcmpnm = "LH"; }, "KCMPNM is undefined"},
        {"KCMPNM undefined", [](SacAscii &s) { s.kcmpnm = "-12345"; }, "KCMPNM is undefined"},
        {"KNETWK undefined", [](SacAscii &s) { s.knetwk = "-12345"; }, "KNETWK is undefined or too long"},
        {"KSTNM Latin-1", [](SacAscii &s) { s.station = "S\xe3O"; },
         "KSTNM, KHOLE, KCMPNM or KNETWK holds a control character or is not UTF-8 text"},
        {"KHOLE with a C1 control", [](SacAscii &s) { s.khole = "X\xc2\x9b"; },
         "KSTNM, KHOLE, KCMPNM or KNETWK holds a control character or is not UTF-8 text"},
        {"B not finite", [](SacAscii &s) { s.line[2] = "nan -12345 -12345 -12345 -12345"; },
         "B is not a finite number"},
        {"B before the year 1", [](SacAscii &s) { s.year = 1; s.line[2] = "-1e8 0 0 0 0"; },
         "the reference time plus B is not in the years 1 to 9999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        remove(cfg.debug_log);
        EXPECT_EQ(load_edited(c.edit, 1), nullptr);
        EXPECT_EQ(sta.nvo, 0);
        if (c.log == nullptr) {
            EXPECT_EQ(debug(), "");
        } else {
            EXPECT_NE(debug().find(c.log), std::string::npos) << debug();
            EXPECT_NE(debug().find("rejected: " + sac.rejection + "\n"), std::string::npos)
                << sac.rejection;
        }
    }
    // The reasons that reach no debug log.
    const struct {
        std::function<void(SacAscii &)> edit;
        const char *why;
    } silent[] = {
        {[](SacAscii &s) { s.scale = -12345.0; }, "SCALE is undefined (-12345)"},
        {[](SacAscii &s) { s.line[12] = "abc"; },
         "header line 12 is missing or shorter than 5 characters"},
        {[](SacAscii &s) { s.header_lines = 20; },
         "header line 21 is missing or shorter than 5 characters"},
    };
    for (const auto &c : silent) {
        EXPECT_EQ(load_edited(c.edit, 1), nullptr);
        EXPECT_EQ(sac.rejection, c.why);
    }
}

// Fuzz reproducer: a header announcing 2e9 samples in a file of a few
// hundred bytes had the loader stage 16 GB. Such a header is rejected: the
// vertical's station is left out, a horizontal's vertical stays alone.
TEST_F(Loader, NptsBeyondTheFileIsRejected)
{
    const char *line16 = "0 6 -12345 -12345 2000000000";
    SacAscii z = channel("LHZ", 0, 10);
    z.line[16] = line16;
    put(kZ, z);
    EXPECT_EQ(load(kZ, 0), nullptr);
    EXPECT_NE(debug().find("channel 0 rejected: NPTS is more than the file holds\n"),
              std::string::npos);

    put(kZ, channel("LHZ", 0));
    SacAscii e = channel("LHE", 0);
    e.line[16] = line16;
    put(kE, e);
    put(kN, channel("LHN", 0));
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(sta.nvo, 1);
    EXPECT_EQ(sta.npts, 100);
    EXPECT_NE(debug().find("channel 1 rejected: NPTS is more than the file holds\n"),
              std::string::npos);
}

TEST_F(Loader, AcceptedOddHeaders)
{
    const struct {
        const char *what;
        std::function<void(SacAscii &)> edit;
    } cases[] = {
        {"SCALE -12345.5", [](SacAscii &s) { s.scale = -12345.5; }},
        {"KEVNM holding a date", [](SacAscii &s) { s.kevnm = "20090218"; }},
        {"KSTNM of 31 characters", [](SacAscii &s) { s.station = std::string(31, 'S'); }},
        // A backslash and UTF-8 letters are text like any other.
        {"KSTNM with a backslash and UTF-8", [](SacAscii &s) { s.station = "S\\\xc3\xa3O"; }},
        {"tabs between fields", [](SacAscii &s) { s.line[15] = "2009\t\t049\t\t21\t\t53\t\t00"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(load_edited(c.edit, 0), nullptr);
        EXPECT_EQ(sta.nvo, 1);
        free_mat(big);
        big = nullptr;
    }
}

// Interpreted header lines that do not scan end the run with status -1.
TEST_F(Loader, FatalHeaderScans)
{
    const struct {
        int line;
        const char *text;
        const char *message;
    } cases[] = {
        {1, "1.0 -12345 -12345 1.0", "^ pb to read sens\n ODELTA \\(header line 1, field 5\\) "
                                     "of (.*) is missing: a number expected\n$"},
        {2, "x -12345 -12345 -12345 -12345", "^ pb to read begin time\n B \\(header line 2, "
                                             "field 1\\) of (.*) is \"x\", not a number\n$"},
        {7, "-12345 10 20", "^ pb to read sta coord.\n STEL \\(header line 7, field 4\\) of "
                            "(.*) is missing: a number expected\n$"},
        {15, "2009 49 21", "^ pb to read date \\( 3 read\n NZMIN \\(header line 15, field 4\\) "
                           "of (.*) is missing: an integer expected\n$"},
        {16, "0 6 -12345 x 10", "^ pb to read nber of points\n NEVID \\(header line 16, field "
                                "4\\) of (.*) is \"x\", not an integer\n$"},
        // Real files often carry the event's name in KEVNM.
        {23, "KONO KERMADEC", "^ pb to read date\n KEVNM \\(header line 23, field 2\\) of (.*) is "
                              "\"KERMADEC\", not an integer\n$"},
        {24, "00 KO KA", "^ pb to read location\n KO \\(header line 24, field 2\\) of (.*) is "
                         "\"KO\", not an integer\n$"},
        {29, "-12345 -12345", "^ pb to read axe\n KCMPNM \\(header line 29, field 3\\) of (.*) "
                              "is missing: a word expected\n$"},
        {30, "G KDATRD -12345", "^ pb to read Network\n KDATRD \\(header line 30, field 2\\) of "
                                "(.*) is \"KDATRD\", not an integer\n$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        SacAscii z = channel("LHZ", 0);
        z.line[c.line] = c.text;
        put(kZ, z);
        const std::string path = data.file(kZ);
        // The file is named whole.
        std::string message = c.message;
        message.replace(message.find("(.*)"), 4, path);
        EXPECT_EXIT(on_stderr([&] { sac.load_station_channels(0, path.c_str(), &sta, &cfg); }),
                    testing::ExitedWithCode(255), message);
    }
}

TEST_F(Loader, MissingTraceOrTemporaryDirectoryEndsTheRun)
{
    const std::string missing = data.file("none.SAC");
    EXPECT_EXIT(on_stderr([&] { sac.load_station_channels(1, missing.c_str(), &sta, &cfg); }),
                testing::ExitedWithCode(255), "^pb to open .*/none.SAC: No such file or directory\n$");
    put(kZ, channel("LHZ", 0));
    const std::string path = data.file(kZ);
    // Set but empty counts as unset (it would name the root).
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        ScopedEnv unset("QLN_TMP", value);
        EXPECT_EXIT(on_stderr([&] { sac.load_station_channels(1, path.c_str(), &sta, &cfg); }),
                    testing::ExitedWithCode(255),
                    "^pb to open KORMA_tmpx.tmpx \\(QLN_TMP unset or empty\\)");
    }
    ScopedEnv bad("QLN_TMP", "/nonexistent_dir");
    EXPECT_EXIT(on_stderr([&] { sac.load_station_channels(1, path.c_str(), &sta, &cfg); }),
                testing::ExitedWithCode(255),
                "^pb to open /nonexistent_dir/KORMA_tmpx.tmpx.XXXXXX: No such file or directory\n$");
}

} // namespace
