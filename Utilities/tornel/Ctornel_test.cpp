/*
 * Tests Ctornel by writing SAC alphanumeric text (built by SacAscii) into a temporary directory,
 * running read_header_sac or tornel on it with everything printed captured, and then checking the
 * result code, the exact messages, the files left in out/ and the decoded 16-bit samples. The
 * cases cover how header lines map to fields, how bad header lines and dates are refused, the
 * scale factor, saturation of an asymmetric trace, and byte-identical output across text layouts.
 * They also check that failed traces leave out/ empty and that filter corners must lie below the
 * trace's Nyquist frequency.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Ctornel.h"
#include "captured_output.h"
#include "sac_files.h"
#include "test_temp_dir.h"
#include "text_fields.h"

namespace {

// Each test gets its own TempDir holding an empty out/ directory and a configuration for 8000
// samples per second, one channel and 16 bits.
struct TornelTest : ::testing::Test {
    TempDir dir;
    std::string out_dir;
    init cfg;

    void SetUp() override
    {
        out_dir = dir.file("out");
        ASSERT_EQ(mkdir(out_dir.c_str(), 0700), 0);
        // Zeroing leaves both filter corners at 0, and filter() skips a pass whose corner is not
        // above 0, so traces go unfiltered unless a test sets dHP_Fc or dLP_Fc.
        memset(&cfg, 0, sizeof cfg);
        cfg.lFrequency = 8000;
        cfg.iChannel = 1;
        cfg.iDigit = 16;
    }

    // Reads the header of `text` as a trace file; the printed messages go to
    // *printed.
    int header(const std::string &text, sac *h, std::string *printed)
    {
        // Every call rewrites the same h.sac, so a test can change one SacAscii field and read the
        // header again.
        const std::string path = dir.file("h.sac");
        EXPECT_TRUE(write_file(path, text));
        FILE *f = fopen(path.c_str(), "r");
        EXPECT_NE(f, nullptr);
        int r = 0;
        memset(h, 0, sizeof *h);
        *printed = captured([&] { r = Ctornel().read_header_sac(f, h); });
        fclose(f);
        return r;
    }

    // Converts `text` written as name in the temporary directory; returns
    // tornel's result, its output in *printed.
    int convert(const std::string &name, const std::string &text, std::string *printed)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(write_file(path, text));
        int r = -1;
        *printed = captured([&] { r = Ctornel().tornel(path.c_str(), out_dir.c_str(), &cfg); });
        return r;
    }

    std::vector<std::string> outputs() const
    {
        std::vector<std::string> names;
        DIR *d = opendir(out_dir.c_str());
        // Entries starting with '.' are skipped, which drops "." and ".." and leaves only the
        // files a conversion put in out/.
        for (dirent *e; d != nullptr && (e = readdir(d)) != nullptr;)
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        if (d != nullptr)
            closedir(d);
        return names;
    }

    // The 16-bit samples of a WAV file of out/.
    std::vector<int> wav_samples(const std::string &name) const
    {
        const std::string b = read_file(out_dir + "/" + name);
        std::vector<int> v;
        // After the header, each pair of bytes is one little-endian sample, cast through int16_t
        // to keep its sign. For example, bytes 0x18 0xFC give 0xFC18, which is -1000. A trailing
        // odd byte is ignored.
        for (size_t i = WAVE_HEADER_BYTES; i + 1 < b.size(); i += 2)
            v.push_back(static_cast<int16_t>(static_cast<uint8_t>(b[i])
                                             | (static_cast<uint8_t>(b[i + 1]) << 8)));
        return v;
    }
};

TEST_F(TornelTest, HeaderFieldsAreReadFromTheirLines)
{
    SacAscii s;
    s.delta = 0.05;
    s.scale = -2.5;
    s.year = 2004;
    s.jday = 67;
    s.hour = 5;
    s.minute = 9;
    s.second = 7;
    s.msec = 250;
    s.station = "ABC";
    s.kcmpnm = "BHZ";
    s.samples = ramp(0, 12);
    s.line[2] = "12.5 -12345 -12345 -12345 -12345";
    sac h;
    std::string printed;
    ASSERT_EQ(header(s.text(), &h, &printed), 1);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(h.dt, 0.05);
    // sens holds |SCALE|, so a SCALE of -2.5 is read as 2.5.
    EXPECT_EQ(h.sens, 2.5);
    EXPECT_EQ(h.delta_T, 12.5);
    EXPECT_EQ(h.lat, s.stla);
    EXPECT_EQ(h.lon, s.stlo);
    EXPECT_EQ(h.el, s.stel);
    EXPECT_EQ(h.an, 2004);
    EXPECT_EQ(h.jj, 67);
    EXPECT_EQ(h.mois, 3); // 2004 is a leap year: day 67 is 7 March
    EXPECT_EQ(h.jour, 7);
    EXPECT_EQ(h.hh, 5);
    EXPECT_EQ(h.mm, 9);
    EXPECT_EQ(h.ss, 7);
    EXPECT_EQ(h.milli, 250);
    EXPECT_EQ(h.npt, 12);
    EXPECT_STREQ(h.staname, "ABC");
    EXPECT_STREQ(h.ax, "BHZ");

    // B moves the first sample, and the WAV name with it: 05:09:07.250 plus
    // 55 s is 05:10:02.250.
    s.line[2] = "55 -12345 -12345 -12345 -12345";
    ASSERT_EQ(header(s.text(), &h, &printed), 1);
    char moved[TORNEL_NAME];
    ASSERT_TRUE(Ctornel().wave_file_name(&h, moved, sizeof moved));
    EXPECT_STREQ(moved, "2004_03_07_05_10_ABC_Z");

    // An undefined B counts as 0; an event name that starts with digits reads.
    s.line[2] = "-12345 -12345 -12345 -12345 -12345";
    s.kevnm = "20040307x";
    ASSERT_EQ(header(s.text(), &h, &printed), 1);
    EXPECT_EQ(h.delta_T, 0.0);

    char name[TORNEL_NAME];
    ASSERT_TRUE(Ctornel().wave_file_name(&h, name, sizeof name));
    // With B at 0, the name keeps the reference minute 09. "BHZ" gives its third letter, Z.
    EXPECT_STREQ(name, "2004_03_07_05_09_ABC_Z");
    strcpy(h.ax, "Z"); // a shorter component name gives its last letter
    ASSERT_TRUE(Ctornel().wave_file_name(&h, name, sizeof name));
    EXPECT_STREQ(name, "2004_03_07_05_09_ABC_Z");
}

TEST_F(TornelTest, BadHeaderLinesFailWithTheirMessage)
{
    struct Case {
        int line;
        std::string text; // replaces the line whole
        int result;
        const char *message;
    };
    const Case cases[] = {
        {1, "0.05 -12345 -12345", 0, " pb to read header line 1: 5 numbers expected, 3 found\n"},
        {1, "0.05 -12345 -12345 1.0 -12345x", 0,
         " pb to read header line 1: \"-12345x\" is not a number\n"},
        {1, "0.05 1.2.3 -12345 1.0 -12345", 0,
         " pb to read header line 1: \"1.2.3\" is not a number\n"},
        {1, "nan -12345 -12345 1.0 -12345", 0,
         " pb to read header line 1: \"nan\" is not a finite number\n"},
        {1, "0x10 -12345 -12345 1.0 -12345", 0,
         " pb to read header line 1: \"0x10\" is not a number\n"},
        {1, "0.05--12345 -12345 1.0 -12345", 0, " pb to read header line 1: \"-\" is not a number\n"},
        {1, "0.05-12345-12345 1.0-1e999", 0,
         " pb to read header line 1: \"-1e999\" is not a finite number\n"},
        {1, "0.05 -12345 -12345 1.0 \xff\xfe", 0,
         " pb to read header line 1: \"\\xff\\xfe\" is not a number\n"},
        {1, "\x01 1.0 -12345 -12345 1.0 -12345", 0,
         " pb to read header line 1: \"\\x01\" is not a number\n"},
        {2, "x y z", 0, "pb to read header line 2: \"x\" is not a number\n"},
        // A refused word shown whole, an invisible U+FEFF in it shown.
        {1, "1.0D+00-12345 -12345 1.0 -12345", 0,
         " pb to read header line 1: \"1.0D+00\" is not a number\n"},
        {2, "\xEF\xBB\xBF" "0 -12345 -12345 -12345 -12345", 0,
         "pb to read header line 2: \"\\xef\\xbb\\xbf0\" is not a number\n"},
        {2, "2e9 -12345 -12345 -12345 -12345", 0,
         "pb to read header line 2: B is beyond 1e9 s either way\n"},
        {7, "-12345 1 2 3", -1, " pb to read header line 7: 5 numbers expected, 4 found\n"},
        {15, "2004 67 5 9 seven", 0,
         " pb to read header line 15: \"seven\" is not an integer of 32 bits\n"},
        {15, "2004 67 5 9 12O", 0,
         " pb to read header line 15: \"12O\" is not an integer of 32 bits\n"},
        {16, "0 6 -12345 -12345 99999999999", 0,
         " pb to read header line 16: \"99999999999\" is not an integer of 32 bits\n"},
        {16, std::string("0 6 -12345 -12345 12\0" "0", 22), 0,
         " pb to read header line 16: \"12\\00\" is not an integer of 32 bits\n"},
        {23, "ABC      EVENT", -1,
         "pb to read header line 23: KEVNM \"EVENT\" does not start with an integer\n"},
        {29, "abc -12345 BHZ", 0,
         "pb to read header line 29: \"abc\" does not start with an integer\n"},
        {29, "-12345 -12345", 0, "pb to read header line 29: KUSER1, KUSER2 and KCMPNM expected\n"},
        // An empty line, though it is not scanned; 4 characters with its line end.
        {12, "", 0, " pb to read header line 12: a line of 3 characters or fewer holds no header "
                    "values\n"},
        {30, "abc", 0, " pb to read header line 30: a line of 3 characters or fewer holds no "
                       "header values\n"},
        {23, "ABCDEFGHIJKLMNOP -12345", -1,
         " pb: station name ABCDEFGHIJKLMNOP is longer than 15 characters\n"},
        {23, "AB\x1b[2J -12345", -1,
         " pb: station name \"AB\\x1b[2J\" holds a control character (\\x1b at byte 3)\n"},
        {29, "-12345 -12345 BH\xc2\x9b", 0,
         " pb: component name \"BH\\xc2\\x9b\" holds a control character (\\xc2\\x9b at byte 3)\n"},
        // A Latin-1 station name is no control character.
        {23, "S\xe3O -12345", 1, ""},
        {29, "-12345 -12345 BHZ45678", 0,
         " pb: component name BHZ45678 is longer than 7 characters\n"},
    };
    // Every case starts from a default SacAscii with 5 samples, so only the replaced line can
    // cause a refusal.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
        SacAscii s;
        s.samples = ramp(0, 5);
        s.line[c.line] = c.text;
        sac h;
        std::string printed;
        EXPECT_EQ(header(s.text(), &h, &printed), c.result);
        EXPECT_EQ(printed, c.message);
    }
    SacAscii cut;
    cut.header_lines = 29;
    sac h;
    std::string printed;
    EXPECT_EQ(header(cut.text(), &h, &printed), 0);
    EXPECT_EQ(printed, " pb to read header line 30: the file ends before it\n");
}

// The WAV name is built from NZYEAR, NZJDAY, NZHOUR and NZMIN: they must
// make a date of the Gregorian calendar, or the header is refused at line
// 15 (a name such as "2011_12_66_..." or "-5_06_..." is never made).
TEST_F(TornelTest, ReferenceTimeMustBeADate)
{
    const struct {
        int year, jday, hour, minute;
        const char *message; // "" when the date is accepted
    } cases[] = {
        {2011, 400, 3, 4, "NZJDAY 400 is not a day of 2011 (1 to 365)"},
        {2011, 366, 3, 4, "NZJDAY 366 is not a day of 2011 (1 to 365)"},
        {2100, 366, 3, 4, "NZJDAY 366 is not a day of 2100 (1 to 365)"},
        {2011, 0, 3, 4, "NZJDAY 0 is not a day of 2011 (1 to 365)"},
        {2011, 157, 99, 4, "NZHOUR 99 is not an hour (0 to 23)"},
        {2011, 157, -1, 4, "NZHOUR -1 is not an hour (0 to 23)"},
        {2011, 157, 3, 60, "NZMIN 60 is not a minute (0 to 59)"},
        {-5, 157, 3, 4, "NZYEAR -5 is not a year of 1 to 9999"},
        {-12345, -12345, -12345, -12345, "NZYEAR -12345 is not a year of 1 to 9999"},
        {10000, 1, 0, 0, "NZYEAR 10000 is not a year of 1 to 9999"},
        {2012, 366, 23, 59, ""},
        {2000, 366, 0, 0, ""},
        {1, 1, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.jday << " " << c.hour << " "
                                        << c.minute);
        SacAscii s;
        s.samples = ramp(0, 5);
        s.year = c.year;
        s.jday = c.jday;
        s.hour = c.hour;
        s.minute = c.minute;
        sac h;
        std::string printed;
        const int r = header(s.text(), &h, &printed);
        // An empty message marks a date that must be read with result 1 and nothing printed.
        if (c.message[0] == '\0') {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(printed, "");
            continue;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(printed, std::string(" pb to read header line 15: ") + c.message + "\n");
    }
    // Day 366 of a leap year is 31 December.
    SacAscii s;
    s.samples = ramp(0, 5);
    s.year = 2012;
    s.jday = 366;
    sac h;
    std::string printed;
    ASSERT_EQ(header(s.text(), &h, &printed), 1);
    char name[TORNEL_NAME];
    ASSERT_TRUE(Ctornel().wave_file_name(&h, name, sizeof name));
    // The hour, minute and station come from SacAscii's defaults, the same ones that give
    // "..._21_53_KONO_Z" in the conversion tests.
    EXPECT_STREQ(name, "2012_12_31_21_53_KONO_Z");
}

TEST_F(TornelTest, ScaleBringsTheMeanPeakTo32760)
{
    // Maximum 3, minimum -1: factor 32760 / 2 = 16380.
    std::vector<float> x = {3.0f, -1.0f, 0.5f};
    ASSERT_TRUE(Ctornel().scale_to_peak(3, 3.0f, -1.0f, x.data()));
    // m = (|3| + |-1|) / 2 = 2 and the factor is 16380, so 3 becomes 49140 and 0.5 becomes 8190.
    // This value is past the 16-bit range, but scale_to_peak does not clip.
    EXPECT_EQ(x[0], 49140.0f);
    EXPECT_EQ(x[1], -16380.0f);
    EXPECT_EQ(x[2], 8190.0f);
    // Equal peak magnitudes both land on 32760.
    std::vector<float> y = {2.0f, -2.0f};
    ASSERT_TRUE(Ctornel().scale_to_peak(2, 2.0f, -2.0f, y.data()));
    EXPECT_EQ(y[0], 32760.0f);
    EXPECT_EQ(y[1], -32760.0f);
    // No finite factor: zero peaks, or peaks so small that it overflows.
    const float none[][2] = {{0.0f, 0.0f}, {1e-40f, 0.0f}, {3e38f, -3e38f}};
    for (const auto &p : none) {
        std::vector<float> z = {p[0], p[1]};
        EXPECT_FALSE(Ctornel().scale_to_peak(2, p[0], p[1], z.data())) << p[0];
        // A refused factor must leave the samples as they were.
        EXPECT_EQ(z[0], p[0]);
    }
}

TEST_F(TornelTest, AsymmetricTracePeakSaturatesAtTheTop)
{
    // Mean 3 with a spike of +9 and a dip of -3: after the mean removal the
    // peaks are 8.94 and -3.06, so the factor is 32760 / 6 = 5460 and the
    // spike (48812) lies beyond the 16-bit range.
    SacAscii s;
    // The mean is (98 * 3 + 12 + 0) / 100 = 3.06, so after centering the plain samples are -0.06,
    // the spike 8.94 and the dip -3.06.
    s.samples.assign(100, 3.0);
    s.samples[10] = 12.0;
    s.samples[20] = 0.0;
    std::string printed;
    ASSERT_EQ(convert("asym.sac", s.text(), &printed), 1);
    // maxi and mini are printed with %g after the first centering and before scaling.
    EXPECT_NE(printed.find(" maxi :8.94mini :-3.06\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find(" conversion done\n"), std::string::npos);
    const std::vector<int> v = wav_samples("2009_02_18_21_53_KONO_Z.wav");
    ASSERT_EQ(v.size(), 100u);
    // The spike scaled to 48812 is expected to saturate at 32767, not to wrap around.
    EXPECT_EQ(v[10], 32767);
    EXPECT_NEAR(v[20], -16707, 1);
    // -0.06 * 5460 = -327.6, and the tolerance of 1 allows either rounding direction; the dip
    // works the same way, -3.06 * 5460 = -16707.6.
    EXPECT_NEAR(v[0], -327, 1);
    EXPECT_NEAR(v[99], -327, 1);
}

// Every layout writers use gives the WAV file of the blank-separated one,
// byte for byte: a UTF-8 byte-order mark, CRLF line ends, and full columns
// whose numbers touch at the next one's sign (floats and samples in
// "%15.8E", integers in "%6d").
TEST_F(TornelTest, LayoutsGiveTheSameWaveFile)
{
    SacAscii plain;
    plain.samples = ramp(-7, 40);
    plain.samples[3] = -1234.5678;
    // Every layout must give the same name, because the name comes only from header values that
    // all layouts share.
    const std::string wav = out_dir + "/2009_02_18_21_53_KONO_Z.wav";
    std::string printed;
    ASSERT_EQ(convert("plain.sac", plain.text(), &printed), 1) << printed;
    const std::string want = read_file(wav);
    ASSERT_GT(want.size(), static_cast<size_t>(WAVE_HEADER_BYTES));
    // Each layout changes one thing from the plain text: a leading byte-order mark, CRLF line
    // ends, full-width "%15.8E" reals and samples, or "%6d" integers.
    const std::function<void(SacAscii &)> layouts[] = {
        [](SacAscii &s) { s.mark = "\xEF\xBB\xBF"; },
        [](SacAscii &s) { s.eol = "\r\n"; },
        [](SacAscii &s) { s.real_column = s.sample_column = "%15.8E"; },
        [](SacAscii &s) { s.int_column = "%6d"; },
    };
    for (const auto &layout : layouts) {
        SacAscii s = plain;
        layout(s);
        const std::string text = s.text();
        SCOPED_TRACE(printable_text(text.data(), text.size() < 120 ? text.size() : 120));
        // Removing the earlier file makes sure the bytes compared next come from this layout's
        // conversion.
        remove(wav.c_str());
        ASSERT_EQ(convert("layout.sac", text, &printed), 1) << printed;
        EXPECT_EQ(read_file(wav), want);
    }
}

TEST_F(TornelTest, FailedTracesLeaveNoWaveFile)
{
    struct Case {
        const char *what;
        SacAscii trace;
        const char *message;
    };
    SacAscii base;
    base.samples = ramp(1, 20);
    std::vector<Case> cases;
    // Each case copies base, with 20 samples, and applies one change to it.
    auto add = [&](const char *what, const char *message, auto change) {
        Case c{what, base, message};
        change(c.trace);
        cases.push_back(c);
    };
    // The file ends after 150 of the 300 samples declared, so read_samples reports the end of the
    // file.
    add("NPTS 300, 150 samples", "pb to read data in ", [](SacAscii &t) {
        t.samples = ramp(1, 150);
        t.npts = 300;
    });
    // 200000000 samples cannot fit in the bytes left after the header, so they are refused before
    // any allocation.
    add("NPTS beyond the file", "pb to read data in ", [](SacAscii &t) { t.npts = 200000000; });
    add("NPTS 0", " pb: NPTS is 0 in ", [](SacAscii &t) { t.npts = 0; });
    add("NPTS negative", " pb: NPTS is -5 in ",
        [](SacAscii &t) { t.line[16] = "0 6 -12345 -12345 -5"; });
    add("sample that does not scan", "line 33: sample 13 of 15 \"abc\" is not a number\n",
        [](SacAscii &t) {
            t.line[31] = "1 2 3 4 5";
            t.line[32] = "6 7 8 9 10";
            t.line[33] = "11 12 abc 14 15";
            t.header_lines = 33;
            t.npts = 15;
        });
    // The last sample: nothing after it is read, so only a whole-word scan
    // sees it.
    add("last sample 12O", "line 32: sample 10 of 10 \"12O\" is not a number\n",
        [](SacAscii &t) {
            t.line[31] = "1 2 3 4 5";
            t.line[32] = "6 7 8 9 12O";
            t.header_lines = 32;
            t.npts = 10;
        });
    // "nan" scans as a number but is not finite, so its message differs from the one for "abc".
    add("nan sample", "line 31: sample 4 of 10 \"nan\" is not a finite number\n",
        [](SacAscii &t) {
            t.line[31] = "1 2 3 nan 5";
            t.line[32] = "1 2 3 4 5";
            t.header_lines = 32;
            t.npts = 10;
        });
    add("sample beyond single precision",
        "line 31: sample 2 of 5 \"1e39\" is not a finite number\n", [](SacAscii &t) {
            // 1e39 is beyond the largest single-precision value, about 3.4e38, so read as a float
            // it is not finite.
            t.line[31] = "1 1e39 3 4 5";
            t.header_lines = 31;
            t.npts = 5;
        });
    add("all zero", " has no finite scale factor (maxi 0, mini 0)",
        [](SacAscii &t) { t.samples.assign(20, 7.0); });
    // tornel passes the file name, so the line-23 refusal names the file. It is followed by
    // convert's own "pb to read header" line, because read_header_sac's -1 also counts as a
    // failure.
    add("text event name",
        "pb to read header line 23 of BAD: KEVNM \"EVENT\" does not start with an integer\n"
        "pb to read header \n",
        [](SacAscii &t) { t.kevnm = "EVENT"; });
    add("day 400", " pb to read header line 15 of BAD: NZJDAY 400 is not a day of 2009",
        [](SacAscii &t) { t.jday = 400; });
    // The slash passes the header checks, since it is not a control character, and ends up in the
    // WAV name. Convert2WaveFile then refuses that name as not usable.
    add("slash in the station", "pb to open:", [](SacAscii &t) { t.station = "A/B"; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string printed;
        EXPECT_EQ(convert("bad.sac", c.trace.text(), &printed), 0);
        // Each message names the file (BAD) and, for its text, the line.
        std::string message = c.message;
        // BAD stands for the trace's path in the temporary directory. Messages given as "line N:
        // ..." get the "pb to read data in <path> " prefix that read_samples prints.
        if (message.find("BAD") != std::string::npos)
            message.replace(message.find("BAD"), 3, dir.file("bad.sac"));
        else if (message.compare(0, 5, "line ") == 0)
            message = "pb to read data in " + dir.file("bad.sac") + " " + message;
        EXPECT_NE(printed.find(message), std::string::npos) << printed;
        EXPECT_NE(printed.find(" conversion of " + dir.file("bad.sac") + " failed\n"),
                  std::string::npos);
        EXPECT_EQ(printed.find("conversion done"), std::string::npos);
        // No case may leave any file in out/, including one cut short.
        EXPECT_TRUE(outputs().empty());
    }
    const std::string none = dir.file("none.sac");
    int r = 1;
    const std::string printed =
        captured([&] { r = Ctornel().tornel(none.c_str(), out_dir.c_str(), &cfg); });
    EXPECT_EQ(r, 0);
    // The open error's strerror text comes first, then the path, then the usual failure line.
    EXPECT_EQ(printed,
              "No such file or directory " + none + "\n conversion of " + none + " failed\n");
}

TEST_F(TornelTest, FilterCornersMustLieBelowTheTracesNyquist)
{
    SacAscii s;
    s.delta = 0.05; // 20 samples per second: Nyquist 10 Hz
    s.samples = ramp(0, 200);
    for (size_t i = 0; i < s.samples.size(); i++)
        s.samples[i] = std::sin(0.3 * static_cast<double>(i));
    struct Case {
        double hp, lp;
        int result;
        const char *message;
    };
    // With dt 0.05 the test is fc * dt < 0.5: 10 Hz gives 0.5 and 12 Hz gives 0.6, so both are
    // refused, while 9.9 Hz gives 0.495 and passes.
    const Case cases[] = {
        {0.0, 10.0, 0, " pb: the low-pass corner 10 Hz is not below the Nyquist frequency 10 Hz"},
        {12.0, 0.0, 0, " pb: the high-pass corner 12 Hz is not below the Nyquist frequency 10 Hz"},
        {0.5, 9.9, 1, " conversion done"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " " << c.lp);
        cfg.dHP_Fc = c.hp;
        cfg.dLP_Fc = c.lp;
        cfg.iHP_order = 2;
        cfg.iLP_order = 4;
        std::string printed;
        EXPECT_EQ(convert("f.sac", s.text(), &printed), c.result);
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    }
    // With a filter to run, a sampling interval of 0 cannot be used.
    s.delta = 0.0;
    std::string printed;
    EXPECT_EQ(convert("f.sac", s.text(), &printed), 0);
    EXPECT_NE(printed.find(" pb: DELTA 0 of "), std::string::npos) << printed;
}

} // namespace
