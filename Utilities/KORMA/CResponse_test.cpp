#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "captured_output.h"
#include "CResponse.h"
#include "exit_output.h"
#include "korma_model.h"
#include "model_files.h"
#include "test_temp_dir.h"

namespace {

const char *const RESP_NAME = "RESP.G.KONO.00.LHZ";

// A run's directories and records for one correction.
struct Correction {
    TempDir dir;
    mm_config cfg{};
    station_record sta{};

    Correction()
    {
        snprintf(cfg.response_dir, sizeof cfg.response_dir, "%s", dir.path().c_str());
        snprintf(cfg.log_for_resp, sizeof cfg.log_for_resp, "%s", dir.path().c_str());
        snprintf(cfg.debug_log, sizeof cfg.debug_log, "%s/debug.log", dir.path().c_str());
        sta.delta = 1.0;
        snprintf(sta.location, sizeof sta.location, "00");
    }
    void write(const RespFile &r) const { write_file(dir.file(RESP_NAME), r.text()); }
    // The corrected spectrum of `n` ones at step df.
    std::vector<double> correct(int n, double df)
    {
        std::vector<double> s(static_cast<size_t>(n), 1.0);
        CResponse C;
        int rc = 0;
        captured([&] { rc = C.correct_response(&cfg, &sta, RESP_NAME, n, df, s.data()); });
        EXPECT_EQ(rc, 1);
        return s;
    }
    std::string modulus_file(const std::string &dates = "_2001_123_2999_999") const
    {
        return read_file(dir.file(std::string(RESP_NAME) + dates + ".txt"));
    }
};

// Zero 0 and pole -2 pi rad/s: |H(f)| = f / sqrt(f² + 1).
RespFile high_pass()
{
    RespFile r;
    r.unit = "M";
    r.zeros = {{0.0, 0.0}};
    r.poles = {{-2.0 * M_PI, 0.0}};
    return r;
}

TEST(CResponse, TransferFunctionClosedForm)
{
    CResponse C;
    const dcpx z[] = {{0.0, 0.0}};
    const dcpx p[] = {{-2.0 * M_PI, 0.0}};
    for (double f : {0.001, 0.1, 1.0, 3.0, 50.0}) {
        const dcpx H = C.transfer_function(f, 2.5, 1, 1, z, p);
        EXPECT_NEAR(std::hypot(H.re, H.im), 2.5 * f / std::sqrt(f * f + 1.0), 1e-14) << f;
        // H = A0 s / (s + 2 pi): phase 90° - atan(f).
        EXPECT_NEAR(std::atan2(H.im, H.re), M_PI / 2 - std::atan(f), 1e-14) << f;
    }
    // A pair of complex poles of a 1 s seismometer (h = 0.7) and two zeros
    // at 0: |H| = w² / sqrt((w0² - w²)² + (2 h w0 w)²).
    const double w0 = 2 * M_PI, h = 0.7;
    const dcpx z2[] = {{0, 0}, {0, 0}};
    const dcpx p2[] = {{-h * w0, w0 * std::sqrt(1 - h * h)}, {-h * w0, -w0 * std::sqrt(1 - h * h)}};
    for (double f : {0.05, 0.5, 1.0, 2.0, 20.0}) {
        const double w = 2 * M_PI * f;
        const dcpx H = C.transfer_function(f, 1.0, 2, 2, z2, p2);
        EXPECT_NEAR(std::hypot(H.re, H.im),
                    w * w / std::sqrt(std::pow(w0 * w0 - w * w, 2) + std::pow(2 * h * w0 * w, 2)),
                    1e-13)
            << f;
    }
}

// The spectrum of ones divided by the modulus, bin 0 untouched; the modulus
// file has one row per bin from Df, and its name carries 2999_999.
TEST(CResponse, CorrectsBySpectrumAndWritesTheModulus)
{
    Correction s;
    s.write(high_pass());
    const int n = 16;
    const double df = 0.125;
    const std::vector<double> out = s.correct(n, df);
    EXPECT_EQ(out[0], 1.0);
    for (int i = 1; i < n; i++) {
        const double f = i * df;
        EXPECT_NEAR(out[i], std::sqrt(f * f + 1.0) / f, 1e-12 * out[i]) << i;
    }
    std::string want = "#Freq_Hz\tKONO_G_LHZ_00_1.0_Hz_2001_123_2999_999\n";
    for (int i = 1; i < n; i++) {
        char row[64];
        snprintf(row, sizeof row, "%E\t%E \n", i * df, 1.0 / out[i]);
        want += row;
    }
    EXPECT_EQ(s.modulus_file(), want);
    const std::string log = read_file(s.cfg.debug_log);
    EXPECT_NE(log.find("to_read:" + s.dir.file(RESP_NAME) + " nptx:16 Df:0.125000 \n"), std::string::npos);
    EXPECT_NE(log.find("Gain : 1.0000E+00  Nbr ZEROS : 1 Nbr POLES : 1\n"), std::string::npos);
}

// The same responses written in Hz (type B) give the same moduli: A0 takes
// (2 pi)^(npoles - nzeros) and every zero and pole 2 pi.
// In a run the noise window reuses the signal window's moduli: the same
// correction and the same file as a correction alone, the file written
// again when it changed in between, and a different response or bin count
// computed anew.
TEST(CResponse, SecondWindowOfAChannelReusesTheModuli)
{
    Correction alone;
    alone.write(high_pass());
    const std::vector<double> want = alone.correct(64, 0.01);
    const std::string want_file = alone.modulus_file();
    Correction run;
    run.write(high_pass());
    korma_tables_kept keep;
    EXPECT_EQ(run.correct(64, 0.01), want);
    EXPECT_EQ(run.correct(64, 0.01), want);
    EXPECT_EQ(run.modulus_file(), want_file);
    run.correct(64, 0.01);
    ASSERT_TRUE(write_file(run.dir.file(std::string(RESP_NAME) + "_2001_123_2999_999.txt"), "x"));
    EXPECT_EQ(run.correct(64, 0.01), want);
    EXPECT_EQ(run.modulus_file(), want_file);
    // Another bin count, then another response under the same name.
    EXPECT_EQ(run.correct(32, 0.01), alone.correct(32, 0.01));
    EXPECT_EQ(run.modulus_file(), alone.modulus_file());
    RespFile other = high_pass();
    other.poles = {{-M_PI, 0.0}};
    run.write(other);
    alone.write(other);
    EXPECT_EQ(run.correct(32, 0.01), alone.correct(32, 0.01));
    EXPECT_EQ(run.modulus_file(), alone.modulus_file());
}

TEST(CResponse, TypeBInHertzMatchesRadians)
{
    RespFile rich;
    rich.unit = "M";
    rich.A0 = 3.0;
    rich.zeros = {{0, 0}, {-0.5, 0.2}};
    rich.poles = {{-0.03, 0.03}, {-0.03, -0.03}, {-6.0, 1.0}, {-6.0, -1.0}};
    for (const RespFile &rad : {high_pass(), rich}) {
        RespFile hz = rad;
        hz.type = "B";
        for (Root &z : hz.zeros)
            z = {z.re / (2 * M_PI), z.im / (2 * M_PI)};
        for (Root &p : hz.poles)
            p = {p.re / (2 * M_PI), p.im / (2 * M_PI)};
        hz.A0 = rad.A0 / std::pow(2 * M_PI, static_cast<double>(rad.poles.size() - rad.zeros.size()));
        Correction a, b;
        a.write(rad);
        b.write(hz);
        const std::vector<double> sa = a.correct(64, 0.01), sb = b.correct(64, 0.01);
        for (int i = 0; i < 64; i++) {
            if (rad.zeros.size() == 1)
                EXPECT_EQ(sa[i], sb[i]) << i;
            else
                EXPECT_NEAR(sa[i], sb[i], 1e-12 * sa[i]) << i;
        }
    }
}

TEST(CResponse, TypeBConversionOfTheRecord)
{
    RespFile hz;
    hz.type = "B";
    hz.A0 = 2.0;
    hz.zeros = {{0, 0}, {1, -2}};
    hz.poles = {{-1, 1}, {-1, -1}, {-3, 0}, {0, 4}};
    TempDir dir;
    write_file(dir.file("r"), hz.text());
    FILE *f = fopen(dir.file("r").c_str(), "r");
    ASSERT_NE(f, nullptr);
    CResponse C;
    resp_record r{};
    C.read_resp_header(f, &r);
    C.read_resp_poles_zeros(f, r.type, r.nzeros, r.npoles, r.zeros, r.poles, "r");
    fclose(f);
    const double w = 2 * M_PI;
    EXPECT_EQ(r.type, 'B');
    EXPECT_EQ(r.A0, 2.0 * w * w);
    EXPECT_EQ(r.zeros[1].re, w);
    EXPECT_EQ(r.zeros[1].im, -2 * w);
    EXPECT_EQ(r.poles[2].re, -3 * w);
    EXPECT_EQ(r.poles[3].im, 4 * w);
    EXPECT_EQ(std::string(r.station), "KONO");
    EXPECT_EQ(std::string(r.network), "G");
    EXPECT_EQ(std::string(r.channel), "LHZ");
    EXPECT_EQ(r.start_year, 2001);
    EXPECT_EQ(r.start_day, 123);
    EXPECT_EQ(r.end_year, 2999);
    EXPECT_EQ(r.end_day, 999);
    EXPECT_EQ(r.unit, 'V');
    EXPECT_EQ(r.norm_freq, 0.05);

    // The letter is read at column 51 exactly: a 'B' one column later is not
    // the type, and the response is used as read.
    hz.line[14] = RespFile::at("B053F03     Transfer function type:", 52, "B");
    write_file(dir.file("r"), hz.text());
    f = fopen(dir.file("r").c_str(), "r");
    ASSERT_NE(f, nullptr);
    resp_record r2{};
    C.read_resp_header(f, &r2);
    C.read_resp_poles_zeros(f, r2.type, r2.nzeros, r2.npoles, r2.zeros, r2.poles, "r");
    fclose(f);
    EXPECT_EQ(r2.type, ' ');
    EXPECT_EQ(r2.A0, 2.0);
    EXPECT_EQ(r2.zeros[1].re, 1.0);
}

// A flat response (|H| = 1) shows the unit conversion alone on a spectrum of
// ones: M/S once by 2 pi f, M not at all, any other word twice.
TEST(CResponse, UnitConversionOnASpectrumOfOnes)
{
    const struct {
        const char *unit;
        int times;
    } cases[] = {{"M/S", 1}, {"M", 0}, {"M/S**2", 2}, {"COUNTS", 2}, {"M/SEC", 2}};
    for (const auto &c : cases) {
        RespFile r;
        r.unit = c.unit;
        r.zeros = {{-1.0, 0.0}};
        r.poles = {{-1.0, 0.0}};
        Correction s;
        s.write(r);
        const double df = 0.05;
        const std::vector<double> out = s.correct(20, df);
        EXPECT_EQ(out[0], 1.0) << c.unit;
        for (int i = 1; i < 20; i++) {
            const double want = 1.0 / std::pow(2 * M_PI * i * df, c.times);
            EXPECT_NEAR(out[i], want, 1e-13 * want) << c.unit << " " << i;
        }
    }
}

TEST(CResponse, HeaderVariants)
{
    // An end date, no zeros, CRLF line ends.
    RespFile r = high_pass();
    r.end = "2010,200,00:00:00";
    r.zeros.clear();
    r.eol = "\r\n";
    Correction s;
    s.write(r);
    const std::vector<double> out = s.correct(4, 0.5);
    for (int i = 1; i < 4; i++) {
        const double f = i * 0.5;
        EXPECT_NEAR(out[i], 2 * M_PI * std::sqrt(f * f + 1.0), 1e-12) << i; // |s + 2 pi|
    }
    EXPECT_EQ(s.modulus_file("_2001_123_2010_200").rfind("#Freq_Hz\tKONO_G_LHZ_00_1.0_Hz_2001_123_2010_200\n", 0), 0u);

    // A comment line at index 3 leaves the station empty; a very long word
    // is cut to its field.
    RespFile c = high_pass();
    c.line[3] = "# no station here";
    c.network = std::string(200, 'N');
    Correction t;
    t.write(c);
    t.correct(4, 0.5);
    EXPECT_EQ(t.modulus_file().rfind("#Freq_Hz\t_" + std::string(95, 'N') + "_LHZ_00_1.0_Hz_", 0), 0u);
}

// The error columns of a row are read as numbers and not used: nan, inf or
// a number beyond double there, in either column of a zero or a pole row,
// corrects as the clean file does.
TEST(CResponse, ErrorColumnsAreNotJudged)
{
    Correction clean;
    clean.write(high_pass());
    const std::vector<double> want = clean.correct(4, 0.5);
    const struct {
        int line; // 0-based: the zero row, the pole row
        const char *tag, *parts;
    } rows[] = {{24, "B053F10-13", "0  0.0  0.0"}, {27, "B053F15-18", "0  -6.283185307179586  0.0"}};
    for (const auto &row : rows)
        for (const char *value : {"nan", "-inf", "1e999"})
            for (int column : {0, 1}) {
                RespFile r = high_pass();
                r.line[row.line] = std::string(row.tag) + "  " + row.parts + "  "
                                   + (column == 0 ? value : "0.0") + "  "
                                   + (column == 1 ? value : "0.0");
                SCOPED_TRACE(r.line[row.line]);
                Correction s;
                s.write(r);
                EXPECT_EQ(s.correct(4, 0.5), want);
            }
}

// Every refusal ends the run with status -1 after its message and a line
// naming the line of the file where the fixed layout expected the value;
// nothing is written before the tables are read.
TEST(CResponse, RefusesResponsesItCannotUse)
{
    auto with = [](std::function<void(RespFile &)> edit) {
        RespFile r = high_pass();
        edit(r);
        return r.text();
    };
    const std::string A0_line = "A0 (not 0) expected from column 51, the line reads \"";
    const std::string poles_line =
        "the number of poles (not 0) expected from column 51, the line reads \"";
    const struct {
        std::string text;
        const char *message; // the first line
        int line;            // the line of the file that the second one names
        std::string what;    // how the second line goes on
    } cases[] = {
        {with([](RespFile &r) { r.A0 = 0.0; }), "pb to read\n", 19,
         A0_line + "B053F07     A0 normalization factor:              0\"; the header is read at "
                   "fixed lines, comment lines counted\n"},
        {with([](RespFile &r) { r.poles.clear(); }), "pb to read\n", 22,
         poles_line + "B053F14     Number of poles:"},
        {with([](RespFile &r) { r.line[18] = "B053F07     A0 normalization"; }), "pb to read\n", 19,
         A0_line + "B053F07     A0 normalization\";"},
        {with([](RespFile &r) { r.line[21] = "B053F14  short"; }), "pb to read\n", 22,
         poles_line + "B053F14  short\";"},
        // One comment line more at the top, as some writers put there: every
        // field is read a line off, and A0's line holds the output units.
        {"#\n" + high_pass().text(), "pb to read\n", 19,
         A0_line + "B053F06     Response out units lookup:"},
        {with([](RespFile &r) { r.line[20] = RespFile::at("B053F09", 50, "101"); }),
         " pb to read ZERO\n", 21, "101 zeros, not 0 to 100\n"},
        {with([](RespFile &r) { r.line[20] = RespFile::at("B053F09", 50, "-1"); }),
         " pb to read ZERO\n", 21, "-1 zeros, not 0 to 100\n"},
        {with([](RespFile &r) { r.line[21] = RespFile::at("B053F14", 50, "101"); }),
         " pb to read POLE\n", 22, "101 poles, not 0 to 100\n"},
        {with([](RespFile &r) { r.line[21] = RespFile::at("B053F14", 50, "-3"); }),
         " pb to read POLE\n", 22, "-3 poles, not 0 to 100\n"},
        {with([](RespFile &r) { r.line[21] = RespFile::at("B053F14", 50, "2"); }),
         " pb to read POLE\n", 29, "pole 1 of 2 expected there"},
        {with([](RespFile &r) { r.line[24] = "B053F10-13  0  0.0"; }), " pb to read ZERO\n", 25,
         "zero 0 of 1 expected there (tag, index, real and imaginary parts, two errors)\n"},
        // Every number of a row, and of the header's counts, A0 and
        // frequency, scans whole: text after it is no part of a number.
        {with([](RespFile &r) { r.line[27] = "B053F15-18  0  x  0.0  0.0  0.0"; }),
         " pb to read POLE\n", 28, "pole 0 of 1: the real part \"x\" is not a number\n"},
        {with([](RespFile &r) { r.line[27] = "B053F15-18  0.5  -1.0  0.0  0.0  0.0"; }),
         " pb to read POLE\n", 28, "pole 0 of 1: the index \"0.5\" is not a whole number\n"},
        {with([](RespFile &r) { r.line[24] = "B053F10-13  0  0.0  0.0  0.0  0.0x"; }),
         " pb to read ZERO\n", 25, "zero 0 of 1: the imaginary error \"0.0x\" is not a number\n"},
        {with([](RespFile &r) { r.line[21] = RespFile::at("B053F14", 50, "2.5"); }), "pb to read\n",
         22, poles_line + "B053F14"},
        {with([](RespFile &r) { r.line[20] = RespFile::at("B053F09", 50, "1 2"); }), "pb to read\n",
         21, "the number of zeros (a whole number) expected from column 51, the line reads "
             "\"B053F09"},
        {with([](RespFile &r) { r.line[18] = RespFile::at("B053F07", 50, "1.5xyz"); }),
         "pb to read\n", 19, A0_line + "B053F07"},
        {with([](RespFile &r) { r.line[19] = RespFile::at("B053F08", 50, "0,02"); }),
         "pb to read\n", 20, "the normalisation frequency (a number) expected"},
    };
    for (const auto &c : cases) {
        Correction s;
        write_file(s.dir.file(RESP_NAME), c.text);
        std::vector<double> amp(8, 1.0);
        CResponse C;
        const std::string out = output_of_exit(s.dir.file("out.txt"), [&] {
            C.correct_response(&s.cfg, &s.sta, RESP_NAME, 8, 0.1, amp.data());
        });
        const std::string expected = c.message + (" " + s.dir.file(RESP_NAME)) + " line "
                                     + std::to_string(c.line) + ": " + c.what;
        EXPECT_EQ(out.substr(0, expected.size()), expected) << c.text;
        EXPECT_EQ(out.back(), '\n');
        EXPECT_FALSE(file_exists(s.dir.file(std::string(RESP_NAME) + "_2001_123_2999_999.txt")));
    }
}

TEST(CResponse, FilesThatCannotBeOpened)
{
    Correction s;
    std::vector<double> amp(8, 1.0);
    CResponse C;
    // No response file: the message, then a wait for a key (end of input
    // here), then the end of the run.
    std::string out = output_of_exit(s.dir.file("out.txt"), [&] {
        C.correct_response(&s.cfg, &s.sta, RESP_NAME, 8, 0.1, amp.data());
    });
    EXPECT_EQ(out, " pb to read " + s.dir.file(RESP_NAME) + "\n");
    // A name with a "/" names no file of the response directory.
    out = output_of_exit(s.dir.file("out.txt"), [&] {
        C.correct_response(&s.cfg, &s.sta, "RESP.G.x/../KONO", 8, 0.1, amp.data());
    });
    EXPECT_EQ(out, " pb to read " + s.dir.file("RESP.G.x/../KONO") + "\n");
    // The modulus directory is missing.
    s.write(high_pass());
    const std::string none = s.dir.file("none");
    snprintf(s.cfg.log_for_resp, sizeof s.cfg.log_for_resp, "%s", none.c_str());
    out = output_of_exit(s.dir.file("out.txt"), [&] {
        C.correct_response(&s.cfg, &s.sta, RESP_NAME, 8, 0.1, amp.data());
    });
    EXPECT_EQ(out, " pb to open " + none + "/" + RESP_NAME
                       + "_2001_123_2999_999.txt: No such file or directory\n");
}

} // namespace
