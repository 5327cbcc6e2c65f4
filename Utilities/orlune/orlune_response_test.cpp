#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "captured_output.h"
#include "exit_output.h"
#include "orlune_response.h"
#include "orlune_test_util.h"
#include "test_temp_dir.h"

namespace {

const double TWO_PI = 2.0 * M_PI;
const char NAME[] = "RESP.XX.KONO.00.BHZ";

// Reads the text as a response file into *r as orlune does (the header,
// then the tables when the header is usable); returns the first fault, ""
// for none, and leaves the console output in *out.
std::string read_response(const std::string &text, resp_header *r, std::string *out = nullptr)
{
    TempDir dir;
    const std::string path = dir.file("resp");
    EXPECT_TRUE(write_file(path, text));
    std::string fault = "not read";
    const std::string printed = captured([&] {
        FILE *f = fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        header_scan scan;
        read_header(f, r, &scan);
        fault = header_fault(*r, scan);
        if (fault.empty())
            fault = read_zepo(f, r->type, r->nzeros, r->npoles, r->zeros, r->poles);
        fclose(f);
    });
    if (out != nullptr)
        *out = printed;
    return fault;
}

// The modulus file of one response read into *r (a fresh record by
// default), read back.
ModulusTable tabulate(const RespText &resp, resp_header *r = nullptr)
{
    resp_header fresh{};
    if (r == nullptr)
        r = &fresh;
    EXPECT_EQ(read_response(resp.text(), r), "");
    TempDir dir;
    const std::string path = dir.file("modulus.txt");
    captured([&] { f_transfert("D", path.c_str(), NAME, r); });
    return ModulusTable(read_file(path));
}

// The band of each channel family, as the modulus files must cover it.
const struct Band {
    const char *channel;
    double fmin, fmax;
} BANDS[] = {
    {"SHZ", 0.001, 80.0},
    {"BHN", 0.001, 40.0},
    {"LHE", 0.0001, 0.5},
    {"VH1", 0.00001, 0.05},
};

// Frequency i of the grid of the channel's band: fmin r^i, r^249 = fmax/fmin.
double grid_frequency(const std::string &channel, size_t i)
{
    for (const Band &b : BANDS)
        if (channel.compare(0, 2, b.channel, 2) == 0)
            return b.fmin * std::pow(b.fmax / b.fmin, static_cast<double>(i) / 249.0);
    return 0.0;
}

double relative(double a, double b)
{
    return std::fabs(a - b) / std::fabs(b);
}

// The product form in the roots' own unit (Hz for type B): independent of
// the program's conversion to rad/s and of its complex routines.
double product_form(const RespText &resp, double f)
{
    const std::complex<double> s(0.0, resp.type == 'B' ? f : TWO_PI * f);
    std::complex<double> h(resp.A0, 0.0);
    for (const auto &z : resp.zeros)
        h *= s - std::complex<double>(z.first, z.second);
    for (const auto &p : resp.poles)
        h /= s - std::complex<double>(p.first, p.second);
    return std::abs(h);
}

struct ClosedForm {
    const char *what;
    RespText resp;
    std::function<double(double)> modulus;
};

std::vector<ClosedForm> closed_forms()
{
    std::vector<ClosedForm> cases;
    RespText integrator; // one pole at 0 rad/s
    integrator.A0 = 3.5;
    integrator.poles = {{0.0, 0.0}};
    cases.push_back({"pole at 0 rad/s", integrator, [](double f) { return 3.5 / (TWO_PI * f); }});

    RespText low_pass; // type B, one pole at -1 Hz
    low_pass.type = 'B';
    low_pass.channel = "LHZ";
    low_pass.poles = {{-1.0, 0.0}};
    cases.push_back(
        {"type B pole at -1 Hz", low_pass, [](double f) { return 1.0 / std::sqrt(1.0 + f * f); }});

    // A seismometer of 1 Hz, damping 0.6, in velocity: two zeros at 0, poles
    // -0.6 +- 0.8 i Hz.
    RespText seismometer;
    seismometer.type = 'B';
    seismometer.channel = "SHZ";
    seismometer.A0 = 2.0;
    seismometer.zeros = {{0.0, 0.0}, {0.0, 0.0}};
    seismometer.poles = {{-0.6, 0.8}, {-0.6, -0.8}};
    cases.push_back({"damped seismometer", seismometer, [](double f) {
                         const double w = TWO_PI * f, w0 = TWO_PI, h = 0.6;
                         return 2.0 * w * w
                                / std::sqrt(std::pow(w0 * w0 - w * w, 2)
                                            + std::pow(2.0 * h * w0 * w, 2));
                     }});

    // A broadband channel given in Hz, 2 zeros and 5 poles: A0 becomes
    // A0 (2 pi)^3 and every root x 2 pi, which must give the Hz product.
    RespText broadband;
    broadband.type = 'B';
    broadband.A0 = 6.0077e7;
    broadband.zeros = {{0.0, 0.0}, {0.0, 0.0}};
    broadband.poles = {{-5.9e-3, 5.9e-3}, {-5.9e-3, -5.9e-3}, {-3.9, 0.0}, {-8.1, 9.2}, {-8.1, -9.2}};
    cases.push_back({"broadband in Hz", broadband,
                     [broadband](double f) { return product_form(broadband, f); }});

    // The same kind of channel in rad/s.
    RespText radians;
    radians.channel = "VHZ";
    radians.A0 = 3.4858e17;
    radians.zeros = {{0.0, 0.0}, {0.0, 0.0}};
    radians.poles = {{-0.0123, 0.0123}, {-0.0123, -0.0123}, {-39.18, 49.12}, {-39.18, -49.12},
                     {-88.0, 0.0}};
    cases.push_back(
        {"broadband in rad/s", radians, [radians](double f) { return product_form(radians, f); }});
    return cases;
}

TEST(Modulus, ClosedFormsOverTheWholeBand)
{
    for (const ClosedForm &c : closed_forms()) {
        const ModulusTable t = tabulate(c.resp);
        ASSERT_EQ(t.rows.size(), 250u) << c.what;
        EXPECT_TRUE(t.well_formed) << c.what;
        // At the grid's own frequencies: the printed modulus alone is rounded.
        for (size_t i = 0; i < t.rows.size(); i++) {
            const double f = grid_frequency(c.resp.channel, i);
            ASSERT_GT(t.rows[i].second, 0.0) << c.what;
            EXPECT_LT(relative(t.rows[i].second, c.modulus(f)), 1e-6) << c.what << " " << f;
        }
    }
}

// A refused file (type B, its own A0, roots and band) read into the record
// first: the next file's table is its own closed form.
TEST(Modulus, AFileAfterARefusedOneUsesItsOwnValuesOnly)
{
    RespText refused;
    refused.type = 'B';
    refused.channel = "VHZ";
    refused.A0 = 9.0e5;
    refused.zeros = {{0, 0}, {0, 0}, {0, 0}};
    refused.poles = {{-0.2, 0.1}, {-0.2, -0.1}, {-4, 0}, {-5, 0}, {-6, 0}};
    refused.npoles = 6; // one pole row short
    resp_header r{};
    EXPECT_NE(read_response(refused.text(), &r), "");

    RespText own; // 3.5 / (s + 2), s in rad/s, the BH band
    own.A0 = 3.5;
    own.poles = {{-2.0, 0.0}};
    own.line[8] = "# no validity end";
    const ModulusTable t = tabulate(own, &r);
    ASSERT_EQ(t.rows.size(), 250u);
    EXPECT_EQ(t.header, "#Freq_Hz\tRESP.XX.KONO.00.BHZ_1989_241_0_000");
    for (size_t i = 0; i < t.rows.size(); i++) {
        const double f = grid_frequency("BHZ", i), w = TWO_PI * f;
        EXPECT_LT(relative(t.rows[i].second, 3.5 / std::sqrt(w * w + 4.0)), 1e-6) << f;
    }
}

TEST(Modulus, FrequencyGridOfEachBand)
{
    for (const Band &b : BANDS) {
        RespText resp;
        resp.channel = b.channel;
        resp.poles = {{-1.0, 0.0}};
        const ModulusTable t = tabulate(resp);
        ASSERT_EQ(t.rows.size(), 250u) << b.channel;
        for (size_t i = 0; i < t.rows.size(); i++)
            EXPECT_LT(relative(t.rows[i].first, grid_frequency(b.channel, i)), 1e-6)
                << b.channel << " row " << i;
        EXPECT_DOUBLE_EQ(t.rows.front().first, b.fmin);
        EXPECT_LT(relative(t.rows.back().first, b.fmax), 1e-6) << b.channel;
    }
    // BH: successive frequencies in the ratio 40000^(1/249) = 1.0434753.
    RespText bh;
    bh.poles = {{-1.0, 0.0}};
    EXPECT_NEAR(tabulate(bh).rows[1].first, 1.0434753e-3, 1e-9);
}

TEST(Modulus, FileHeaderNamesTheResponseAndItsValidity)
{
    RespText resp;
    resp.poles = {{-1.0, 0.0}};
    EXPECT_EQ(tabulate(resp).header, "#Freq_Hz\tRESP.XX.KONO.00.BHZ_1989_241_2999_999");
    resp.end = "2005,001,00:00:00";
    EXPECT_EQ(tabulate(resp).header, "#Freq_Hz\tRESP.XX.KONO.00.BHZ_1989_241_2005_001");
}

TEST(Header, FieldsAtTheirLinesAndColumns)
{
    RespText resp;
    resp.type = 'B';
    resp.A0 = 1.5;
    resp.zeros = {{0, 0}, {0, 0}};
    resp.poles = {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {-5, 0}};
    resp_header r{};
    std::string out;
    EXPECT_EQ(read_response(resp.text(), &r, &out), "");
    EXPECT_STREQ(r.station, "KONO");
    EXPECT_STREQ(r.network, "XX");
    EXPECT_STREQ(r.channel, "BHZ");
    EXPECT_EQ(r.start_year, 1989);
    EXPECT_EQ(r.start_day, 241);
    EXPECT_EQ(r.end_year, 2999);
    EXPECT_EQ(r.end_day, 999);
    EXPECT_EQ(r.type, 'B');
    EXPECT_EQ(r.nzeros, 2);
    EXPECT_EQ(r.npoles, 5);
    EXPECT_DOUBLE_EQ(r.norm_freq, 0.02);
    EXPECT_EQ(r.Fe, 0.0);
    EXPECT_EQ(r.nfreq, 250.0);
    // (2 pi)^(5 - 2) = 248.0502...
    EXPECT_NEAR(r.A0 / 1.5, 248.0502134, 1e-6);
    EXPECT_NE(out.find("type Resp: ->B\n"), std::string::npos);
    EXPECT_NE(out.find("1989  241 \n"), std::string::npos);
    EXPECT_NE(out.find("i: 21 -> B053F14     Number of poles:"), std::string::npos);
    EXPECT_NE(out.find(" -2.000000E+00 0.000000E+00\n"), std::string::npos); // as read, in Hz

    // A second file in the same record: a dated end.
    resp.end = "2005,001,00:00:00";
    EXPECT_EQ(read_response(resp.text(), &r, &out), "");
    EXPECT_EQ(r.end_year, 2005);
    EXPECT_EQ(r.end_day, 1);
    EXPECT_NE(out.find("2005 1 \n"), std::string::npos);
}

TEST(Header, EachFileStartsWithNothingSet)
{
    RespText first;
    first.type = 'B';
    first.A0 = 7.0;
    first.zeros = {{0, 0}};
    first.poles = {{-1, 0}, {-2, 0}};
    resp_header r{};
    ASSERT_EQ(read_response(first.text(), &r), "");

    // What a file need not give is unset, not the first file's value.
    RespText second;
    second.poles = {{-1, 0}};
    second.line[8] = "# no validity end";
    second.line[19] = "B053F08     Normalization frequency:"; // too short for column 50
    second.station = "ABCDEFGHIJKLMNOP";
    second.network = "NETWORK";
    EXPECT_EQ(read_response(second.text(), &r), "");
    EXPECT_EQ(r.end_year, 0);
    EXPECT_EQ(r.end_day, 0);
    EXPECT_EQ(r.norm_freq, 0.0);
    EXPECT_EQ(r.type, 'A');
    EXPECT_EQ(r.A0, 1.0);
    EXPECT_EQ(r.nzeros, 0);
    EXPECT_EQ(r.zeros[0].re, 0.0);
    EXPECT_EQ(r.poles[1].re, 0.0);
    // Codes are cut to their fields.
    EXPECT_STREQ(r.station, "ABCDEFGHI");
    EXPECT_STREQ(r.network, "NET");
}

// Each case read into a record that holds a good file's values: none of
// them may stand in for what the file lacks.
TEST(Header, FaultsThatRefuseAFileNameTheLine)
{
    const auto set = [](int idx, const std::string &text) {
        return [idx, text](RespText &t) { t.line[idx] = text; };
    };
    const struct {
        const char *what;
        std::function<void(RespText &)> change;
        const char *fault;
    } cases[] = {
        {"usable", [](RespText &) {}, ""},
        {"comment at the A0 line", set(18, "# A0"),
         "line 19: no A0 from column 51; the line reads \"# A0\""},
        {"A0 of 0", [](RespText &t) { t.A0 = 0.0; }, "line 19: A0 is 0"},
        {"nan A0", set(18, RespText::at("B053F07", 51, "nan")), "line 19: A0 is not a finite number"},
        {"infinite A0", set(18, RespText::at("B053F07", 51, "1e999")),
         "line 19: A0 is not a finite number"},
        {"infinite normalisation", set(19, RespText::at("B053F08", 51, "-inf")),
         "line 20: the normalisation frequency is not a finite number"},
        {"no count of zeros", set(20, "B053F09     Number of zeroes:"),
         "line 21: no number of zeros from column 51; the line reads \"B053F09     Number of "
         "zeroes:\""},
        {"negative count", set(20, RespText::at("B053F09", 51, "-1")), "line 21: -1 zeros, not 0 to 100"},
        {"101 poles", [](RespText &t) { t.npoles = 101; }, "line 22: 101 poles, not 0 to 100"},
        {"count beyond int", set(21, RespText::at("B053F14", 51, "99999999999")),
         "line 22: the number of poles from column 51 does not scan whole"},
        {"no poles", [](RespText &t) { t.npoles = 0; }, "line 22: no poles"},
        {"no channel", set(6, "# channel"), "line 7: no channel code from column 21; the line reads \"# channel\""},
        {"channel without a band", [](RespText &t) { t.channel = "EHZ"; },
         "line 7: no frequency band for channel EHZ (SH, BH, LH or VH)"},
        {"no type letter", set(14, "B053F03     Transfer function type:"),
         "line 15: no transfer-function type from column 52"},
        {"unprintable bytes quoted", set(20, std::string("B053F09\x01\x7f zeroes\t:")),
         "line 21: no number of zeros from column 51; the line reads \"B053F09\\x01\\x7f "
         "zeroes\t:\""},
    };
    for (const auto &c : cases) {
        RespText good;
        good.type = 'B';
        good.A0 = 5.0;
        good.zeros = {{0, 0}, {0, 0}};
        good.poles = {{-1, 0}, {-2, 0}, {-3, 0}};
        resp_header r{};
        ASSERT_EQ(read_response(good.text(), &r), "");

        RespText resp;
        resp.zeros = {{0, 0}};
        resp.poles = {{-1, 0}};
        c.change(resp);
        const std::string fault = read_response(resp.text(), &r);
        EXPECT_EQ(fault.substr(0, strlen(c.fault)), c.fault) << c.what << ": " << fault;
    }
    // A file that ends inside its header: at the first missing line.
    RespText resp;
    resp.poles = {{-1, 0}};
    const std::string text = resp.text();
    resp_header r{};
    EXPECT_EQ(read_response(text.substr(0, text.find("B053F08")), &r),
              "line 20: the file ends inside its header (lines 1 to 22)");
    EXPECT_EQ(read_response("", &r), "line 1: the file ends inside its header (lines 1 to 22)");
}

// Zeros at lines 25 and 26 (from 1), the poles' heading at 27 and 28, the
// poles from 29.
TEST(Tables, ShortOrBrokenTablesAreRefusedAtTheirLine)
{
    const struct {
        const char *what;
        std::function<void(RespText &)> change;
        const char *fault, *message;
    } cases[] = {
        {"zero row shorter than column 11", [](RespText &t) { t.line[24] = "B053F10-13"; },
         "line 25: zero 0 of 2 expected there", " pb to read zero \n"},
        {"fewer zero rows", [](RespText &t) { t.nzeros = 3; },
         "line 27: zero 2 of 3 expected there", " pb to read zero \n"},
        {"pole row broken off", [](RespText &t) { t.line[29] = "B053F15-18     1  -2.0E+01  junk"; },
         "line 30: pole 1 of 3 expected there", " pb to read pole \n"},
        {"fewer pole rows", [](RespText &t) { t.npoles = 5; },
         "line 32: pole 3 of 5 expected there", " pb to read pole \n"},
        {"nan pole", [](RespText &t) { t.line[30] = "B053F15-18     2  nan  0.0  0.0  0.0"; },
         "line 31: pole 2 is not a finite number", ""},
        {"root beyond double in rad/s",
         [](RespText &t) {
             t.type = 'B';
             t.line[25] = "B053F10-13     1  1.0E+308  0.0  0.0  0.0";
         },
         "line 26: zero 1 is not a finite number", ""},
    };
    for (const auto &c : cases) {
        RespText resp;
        resp.zeros = {{0, 0}, {0, 0}};
        resp.poles = {{-1, 1}, {-2, 2}, {-3, 3}};
        c.change(resp);
        resp_header r{};
        std::string out;
        const std::string fault = read_response(resp.text(), &r, &out);
        EXPECT_EQ(fault.substr(0, strlen(c.fault)), c.fault) << c.what << ": " << fault;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what;
        EXPECT_EQ(out.find("end of reading poles"), std::string::npos) << c.what;
    }

    // No zeros: both headings are still skipped; type B roots x 2 pi.
    RespText hz;
    hz.type = 'B';
    hz.poles = {{-1, 0.5}};
    resp_header b{};
    std::string out;
    EXPECT_EQ(read_response(hz.text(), &b, &out), "");
    EXPECT_DOUBLE_EQ(b.poles[0].re, -TWO_PI);
    EXPECT_DOUBLE_EQ(b.poles[0].im, M_PI);
    EXPECT_EQ(out.find(" pb to read"), std::string::npos);
}

// The error columns of a row are read as numbers and not used: nan, inf or
// a number beyond double in either column of a zero or a pole row gives the
// roots of the clean file, as KORMA reads them.
TEST(Tables, ErrorColumnsAreNotJudged)
{
    for (int idx : {24, 28})
        for (const char *value : {"nan", "-inf", "1e999"})
            for (int column : {0, 1}) {
                RespText resp;
                resp.zeros = {{0, 0}, {0, 0}};
                resp.poles = {{-1, 1}, {-2, 2}, {-3, 3}};
                const std::string tag = idx == 24 ? "B053F10-13" : "B053F15-18";
                const std::string parts = idx == 24 ? "0  0.0  0.0" : "0  -1.0  1.0";
                resp.line[idx] = RespText::at(tag, 14, parts) + "  "
                                 + (column == 0 ? value : "0.0") + "  "
                                 + (column == 1 ? value : "0.0");
                SCOPED_TRACE(resp.line[idx]);
                resp_header r{};
                EXPECT_EQ(read_response(resp.text(), &r), "");
                EXPECT_EQ(r.zeros[0].re, 0.0);
                EXPECT_EQ(r.poles[0].re, -1.0);
                EXPECT_EQ(r.poles[0].im, 1.0);
            }
}

// A record ready for f_transfert: one pole at -1 rad/s, BH band.
resp_header simple_record()
{
    resp_header r{};
    r.A0 = 1.0;
    r.npoles = 1;
    r.poles[0] = {-1.0, 0.0};
    r.fmin = 0.001;
    r.fmax = 40.0;
    r.nfreq = 250;
    return r;
}

TEST(Modulus, PoleAtAGridFrequencyGivesARowOfZero)
{
    resp_header r = simple_record();
    r.poles[0] = {0.0, TWO_PI * r.fmin}; // s - p is exactly 0 at the first frequency
    TempDir dir;
    const std::string path = dir.file("m.txt");
    const std::string out = captured([&] { f_transfert("D", path.c_str(), NAME, &r); });
    EXPECT_NE(out.find("Total Fatal Error : Complex Module is Null"), std::string::npos);
    const ModulusTable t(read_file(path));
    ASSERT_EQ(t.rows.size(), 250u);
    EXPECT_EQ(t.rows[0].second, 0.0);
    EXPECT_GT(t.rows[1].second, 0.0);
}

TEST(ModulusDeathTest, FailuresEndTheRun)
{
    TempDir dir;
    const std::string path = dir.file("m.txt");
    const std::string out = dir.file("out.txt");

    // Three zeros of 1e300 rad/s: |H| overflows. Nothing is written, an
    // earlier table stands.
    ASSERT_TRUE(write_file(path, "earlier\n"));
    resp_header big = simple_record();
    big.nzeros = 3;
    for (int i = 0; i < 3; i++)
        big.zeros[i] = {1e300, 0.0};
    EXPECT_NE(output_of_exit(out, [&] { f_transfert("D", path.c_str(), NAME, &big); })
                  .find(" pb: the modulus of RESP.XX.KONO.00.BHZ is not a finite number"),
              std::string::npos);
    EXPECT_EQ(read_file(path), "earlier\n");

    // A link planted at the modulus path is not followed.
    const std::string target = dir.file("target.txt");
    ASSERT_TRUE(write_file(target, "kept\n"));
    const std::string link = dir.file("link.txt");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const resp_header r = simple_record();
    EXPECT_EQ(output_of_exit(out, [&] { f_transfert("D", link.c_str(), NAME, &r); }),
              " pb to open " + link + ": a symbolic link\n");
    EXPECT_EQ(read_file(target), "kept\n");

    // A write that fails (file size limit below the table's 7 kB): the
    // earlier table stays, and nothing of the new one is left beside it.
    const std::string printed = output_of_exit(out, [&] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        f_transfert("D", path.c_str(), NAME, &r);
    });
    EXPECT_NE(printed.find(" pb to write " + path + ": File too large\n " + path
                           + " is not written; an earlier file of that name is left as it was\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(read_file(path), "earlier\n");
    EXPECT_EQ(directory_entries(dir.path()),
              (std::vector<std::string>{"link.txt", "m.txt", "out.txt", "target.txt"}));
}

} // namespace
