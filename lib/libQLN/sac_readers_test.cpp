#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "libQLN.h"
#include "private_tmpfs.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

// 2000-02-29 12:00:01.5 UTC (calendar.timegm gives 951825601 for the whole
// seconds): NZYEAR 2000, NZJDAY 60, 12:00:01, NZMSEC 500.
const double t0_leap_noon = 951825601.5;

// The header of both fixtures as the readers must summarise it.
void expect_fixture_header(const sac &h)
{
    EXPECT_EQ(h.dt, 0.5);
    EXPECT_EQ(h.sens, 2.0);
    EXPECT_EQ(h.lat, 45.5);
    EXPECT_EQ(h.lon, -120.25);
    EXPECT_EQ(h.el, 1500.0);
    EXPECT_EQ(h.an, 2000);
    EXPECT_EQ(h.jj, 60);
    EXPECT_EQ(h.hh, 12);
    EXPECT_EQ(h.mm, 0);
    EXPECT_EQ(h.ss, 1);
    EXPECT_EQ(h.milli, 500);
    EXPECT_EQ(h.npt, 3);
    EXPECT_STREQ(h.ax, "BHZ");
    EXPECT_STREQ(h.staname, "ANMO");
}

// --- Alphanumeric files ----------------------------------------------------

// The fixture trace as text: the header of expect_fixture_header and the
// samples 1, 2, 3.
SacAscii ascii_fixture()
{
    SacAscii s;
    s.delta = 0.5;
    s.depmin = -1.0;
    s.depmax = 3.0;
    s.scale = 2.0;
    s.stla = 45.5;
    s.stlo = -120.25;
    s.stel = 1500.0;
    s.year = 2000;
    s.jday = 60;
    s.hour = 12;
    s.minute = 0;
    s.second = 1;
    s.msec = 500;
    s.station = "ANMO";
    s.khole = "-12345";
    s.kcmpnm = "BHZ";
    s.knetwk = "IU";
    s.samples = {1.0, 2.0, 3.0};
    return s;
}

struct AsciiRead {
    fvecteur x = nullptr;
    double t0 = -1;
    sac h{};
    std::string out, err;
    ~AsciiRead() { free_fvect(x); }
};

void read_ascii(const std::string &path, AsciiRead &r, int want_data = 1)
{
    r.out = captured([&] {
        r.err = captured_stderr(
            [&] { r.x = read_sac_ascii_ONE_COMP(want_data, path.c_str(), &r.t0, &r.h); });
    });
}

void read_ascii_text(const std::string &text, AsciiRead &r, int want_data = 1)
{
    TempDir t;
    ASSERT_TRUE(write_file(t.file("t.sac"), text));
    read_ascii(t.file("t.sac"), r, want_data);
}

TEST(SacAsciiReader, HeaderAndScaledSamples)
{
    AsciiRead r;
    read_ascii_text(ascii_fixture().text(), r);
    ASSERT_NE(r.x, nullptr) << r.out;
    const float want[5] = {5.0e5f, 1.0e6f, 1.5e6f, 0.0f, 0.0f};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(r.x[i], want[i]) << i;
    EXPECT_EQ(r.t0, t0_leap_noon);
    expect_fixture_header(r.h);
    EXPECT_NE(r.out.find(" file opened \n"), std::string::npos);
    EXPECT_NE(r.out.find("0.500000 -1.000000 3.000000 2.000000E+00 -12345.000000\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("line 29:  -12345 UNIT:   AXIS: BHZ\n"), std::string::npos);
    EXPECT_NE(r.out.find(" header is read ****************\n"), std::string::npos);
    EXPECT_NE(r.out.find("unit factor: 1.0E+06 \n"), std::string::npos);
}

TEST(SacAsciiReader, UnitFactor)
{
    const struct {
        const char *unit;
        float first;
    } cases[] = {{"m", 0.5f}, {"cm", 0.5f}, {"mm", 0.5f},
                 {"-12345", 5.0e5f}, {"M", 5.0e5f}, {"", 5.0e5f}};
    const std::string text = ascii_fixture().text();
    for (const auto &c : cases) {
        strcpy(sUnit, c.unit);
        AsciiRead r;
        read_ascii_text(text, r);
        sUnit[0] = '\0';
        ASSERT_NE(r.x, nullptr) << c.unit;
        EXPECT_EQ(r.x[0], c.first) << c.unit;
        EXPECT_EQ(r.x[2], 3 * c.first) << c.unit;
    }
}

// Every layout writers use reads as the blank-separated one: tabs, CRLF
// line ends, a UTF-8 byte-order mark, and full columns whose numbers touch
// at the next one's sign (floats in "%15.8E", integers in "%6d", samples
// in "%15.8E"): the same samples bit for bit, header and t0.
TEST(SacAsciiReader, LayoutsReadTheSame)
{
    SacAscii plain = ascii_fixture();
    plain.samples = {1.0, -2.5, 3.0};
    const std::function<void(SacAscii &)> layouts[] = {
        [](SacAscii &s) { s.line[7] = "-12345.00\t45.5\t-120.25\t1500\t-12345.00"; },
        [](SacAscii &s) { s.eol = "\r\n"; },
        [](SacAscii &s) { s.mark = "\xEF\xBB\xBF"; },
        [](SacAscii &s) { s.real_column = "%15.8E"; },
        [](SacAscii &s) { s.int_column = "%6d"; },
        [](SacAscii &s) { s.sample_column = "%15.8E"; },
        [](SacAscii &s) {
            s.mark = "\xEF\xBB\xBF";
            s.eol = "\r\n";
            s.real_column = s.sample_column = "%15.8E";
            s.int_column = "%6d";
        },
    };
    AsciiRead want;
    read_ascii_text(plain.text(), want);
    ASSERT_NE(want.x, nullptr) << want.out;
    for (const auto &layout : layouts) {
        SacAscii s = plain;
        layout(s);
        const std::string text = s.text();
        SCOPED_TRACE(printable_text(text.data(), text.size() < 200 ? text.size() : 200));
        AsciiRead got;
        read_ascii_text(text, got);
        ASSERT_NE(got.x, nullptr) << got.out;
        EXPECT_EQ(memcmp(got.x, want.x, 5 * sizeof(float)), 0);
        EXPECT_EQ(got.t0, t0_leap_noon);
        expect_fixture_header(got.h);
    }
    // The touching numbers are the line's five: "1.0E+00-2.0E+00" is two.
    SacAscii columns = plain;
    columns.real_column = "%15.8E";
    EXPECT_NE(columns.text().find("5.00000000E-01-1.00000000E+00 3.00000000E+00"),
              std::string::npos);
    // A line of 3 characters is too short with either line end.
    for (const char *eol : {"\n", "\r\n"}) {
        SacAscii s = plain;
        s.eol = eol;
        s.line[12] = "1 2";
        AsciiRead r;
        read_ascii_text(s.text(), r);
        EXPECT_EQ(r.x, nullptr) << eol;
    }
}

TEST(SacAsciiReader, EventNameMustStartWithInteger)
{
    const struct {
        const char *kevnm;
        bool reads;
    } cases[] = {{"-12345", true}, {"20000229", true}, {"200002291200xyz", true},
                 {"+7abc", true},  {"EVENT1", false},  {"x2000", false}};
    for (const auto &c : cases) {
        SacAscii s = ascii_fixture();
        s.kevnm = c.kevnm;
        AsciiRead r;
        read_ascii_text(s.text(), r);
        EXPECT_EQ(r.x != nullptr, c.reads) << c.kevnm;
    }
}

TEST(SacAsciiReader, UnreadableHeadersGiveNull)
{
    const struct {
        int line;
        const char *text;
        const char *why;
    } cases[] = {
        {12, "", "empty ignored line"},
        {12, "1 2", "line of 4 characters with its end"},
        {1, "0.5 -1.0 3.0 2.0", "line 1 with 4 values"},
        {1, "0.5 -1.0 3.0 0.0 -12345.0", "SCALE 0"},
        {1, "0.5 -1.0 3.0 -12345.0 -12345.0", "SCALE undefined"},
        {1, "0x1p-1 -1.0 3.0 2.0 -12345.0", "DELTA in hexadecimal"},
        {1, "0.5--1.0 3.0 2.0 -12345.0", "a sign alone between two numbers"},
        {1, "0.5 -1.0 3.0 2.0-12345.0-7", "a sixth value touching the fifth"},
        {1, "0.5x -1.0 3.0 2.0 -12345.0", "DELTA followed by a letter"},
        {1, "0.5 -1.0 3.0 2.0 -12345.0 7", "a sixth value on line 1"},
        {7, "-12345.0 45.5 -120.25 1500.0 -12345.0 x", "text after the values of line 7"},
        {16, "500 6 -12345 -12345 3O", "NPTS followed by a letter"},
        {7, "-12345.0 45.5 -120.25 1500.0", "line 7 with 4 values"},
        {15, "2000 60 12 0 x", "line 15 not numeric"},
        {15, "2000 60 12 0 99999999999", "integer beyond 32 bits"},
        {15, "2000.0 60 12 0 1", "float where an integer goes"},
        {16, "500 6 -12345 -12345 -1", "negative NPTS"},
        {16, "500 6 -12345 -12345", "NPTS missing"},
        {23, "ANMO", "no event name"},
        {29, "-12345  BHZ", "line 29 with 2 words"},
    };
    for (const auto &c : cases) {
        SacAscii s = ascii_fixture();
        s.line[c.line] = c.text;
        AsciiRead r;
        read_ascii_text(s.text(), r);
        EXPECT_EQ(r.x, nullptr) << c.why;
    }
    AsciiRead narg;
    SacAscii s = ascii_fixture();
    s.line[1] = "0.5 -1.0 3.0 2.0";
    read_ascii_text(s.text(), narg);
    EXPECT_NE(narg.out.find(" narg:4\n"), std::string::npos);
    // A file that ends inside its header.
    s = ascii_fixture();
    s.header_lines = 20;
    AsciiRead cut;
    read_ascii_text(s.text(), cut);
    EXPECT_EQ(cut.x, nullptr);
}

TEST(SacAsciiReader, SamplesBadOrTooManyOrShort)
{
    // A sample that does not scan as a whole word: never a silent stop, a
    // part taken as the number or one word read as two numbers.
    const std::vector<std::string> bodies = {"1.0 abc 3.0\n",  "1.0 2.0 3O\n",
                                             "12O 2.0 3.0\n",  "1.5--2 3.0\n",
                                             "0x1p1 2.0 3.0\n", "1.0 2.0e 3.0\n",
                                             std::string("1.0 2\0 3.0\n", 10), "1.0\n2.0,\n3.0\n"};
    for (const std::string &body : bodies) {
        SacAscii bad = ascii_fixture();
        bad.npts = 3;
        bad.body = body;
        AsciiRead r1;
        read_ascii_text(bad.text(), r1);
        EXPECT_EQ(r1.x, nullptr) << printable_text(body.data(), body.size());
    }

    // NPTS far beyond what the file can hold: refused before allocating.
    SacAscii huge = ascii_fixture();
    huge.line[16] = "500 6 -12345 -12345 2147483647";
    AsciiRead r2;
    read_ascii_text(huge.text(), r2);
    EXPECT_EQ(r2.x, nullptr);
    EXPECT_NE(r2.out.find(" pb: NPTS 2147483647 is more than the file can hold\n"),
              std::string::npos);

    // A file that ends before NPTS samples: the rest stay 0.
    SacAscii shortish = ascii_fixture();
    shortish.npts = 5;
    AsciiRead r3;
    read_ascii_text(shortish.text(), r3);
    ASSERT_NE(r3.x, nullptr);
    const float want[7] = {5.0e5f, 1.0e6f, 1.5e6f, 0, 0, 0, 0};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(r3.x[i], want[i]) << i;

    // NPTS 0: just the two zeros.
    SacAscii none = ascii_fixture();
    none.samples.clear();
    AsciiRead r4;
    read_ascii_text(none.text(), r4);
    ASSERT_NE(r4.x, nullptr);
    EXPECT_EQ(r4.x[0], 0.0f);
    EXPECT_EQ(r4.x[1], 0.0f);
}

TEST(SacAsciiReader, LongLinesAndNamesStayBounded)
{
    SacAscii s = ascii_fixture();
    s.line[3] = std::string(300, '7');           // an ignored line longer than any buffer
    s.line[23] = std::string(40, 'S') + " -12345";
    s.line[29] = "-12345 -12345 " + std::string(30, 'C');
    AsciiRead r;
    read_ascii_text(s.text(), r);
    ASSERT_NE(r.x, nullptr) << r.out;
    EXPECT_EQ(std::string(r.h.staname), std::string(15, 'S'));
    EXPECT_EQ(std::string(r.h.ax), std::string(7, 'C'));
    EXPECT_EQ(r.h.npt, 3);          // line 16 was still line 16
    EXPECT_EQ(r.x[2], 1.5e6f);
}

TEST(SacAsciiReader, HeaderOnlyAndMissingFile)
{
    AsciiRead r;
    read_ascii_text(ascii_fixture().text(), r, 0);
    EXPECT_EQ(r.x, nullptr);
    EXPECT_EQ(r.t0, t0_leap_noon);
    EXPECT_EQ(r.h.npt, 3);
    EXPECT_STREQ(r.h.ax, "BHZ");

    // An undefined day of the year still gives a defined time: 1 January.
    SacAscii undef = ascii_fixture();
    undef.line[15] = "2000 -12345 12 0 1";
    AsciiRead u;
    read_ascii_text(undef.text(), u, 0);
    EXPECT_EQ(u.t0, date2sec70(2000, 1, 1, 12, 0, 1.5));

    TempDir t;
    AsciiRead m;
    read_ascii(t.file("none.sac"), m);
    EXPECT_EQ(m.x, nullptr);
    EXPECT_NE(m.err.find(t.file("none.sac") + ": "), std::string::npos) << m.err;
    EXPECT_EQ(m.out.find(" file opened"), std::string::npos);
}

// --- Binary files ------------------------------------------------------------

// The fixture trace as a binary file, numbers big-endian: the header of
// expect_fixture_header, undefined elsewhere, and the samples 1.0, -2.5,
// 0.25.
std::string bin_fixture(const std::function<void(SacBin &)> &change = nullptr)
{
    SacBin s;
    s.fval[0] = 0.5f;      // DELTA
    s.fval[3] = 2.0f;      // SCALE
    s.fval[31] = 45.5f;    // STLA
    s.fval[32] = -120.25f; // STLO
    s.fval[33] = 1500.0f;  // STEL
    // The date, then NVHDR left undefined.
    const int32_t date[7] = {2000, 60, 12, 0, 1, 500, -12345};
    for (int i = 0; i < 7; i++)
        s.ival[i] = date[i];
    s.ival[9] = 3; // NPTS
    s.text(0, 8, "ANMO");
    s.text(24, 8, "-12345");
    s.text(160, 8, "BHZ");
    s.text(168, 8, "-12345");
    s.samples = {1.0f, -2.5f, 0.25f};
    if (change)
        change(s);
    return s.bytes();
}

// The builder's byte order against bytes written out: 1.0 is 3F 80 00 00 in
// a big-endian file, NPTS 3 is 00 00 00 03.
TEST(SacBinFixture, BigEndianAsStored)
{
    const std::string b = bin_fixture();
    ASSERT_EQ(b.size(), 632u + 12u);
    EXPECT_EQ(b.substr(632, 4), std::string("\x3F\x80\x00\x00", 4));
    EXPECT_EQ(b.substr(316, 4), std::string("\x00\x00\x00\x03", 4));
}

struct BinRead {
    fvecteur x = nullptr;
    double t0 = -1;
    sac h{};
    std::string out;
    ~BinRead() { free_fvect(x); }
};

void read_bin(const std::string &path, BinRead &r)
{
    r.out = captured([&] { r.x = read_sac_bin_ONE_COMP(1, path.c_str(), &r.t0, &r.h); });
}

TEST(SacBinReader, BigEndianFile)
{
    TempDir t;
    ASSERT_TRUE(write_file(t.file("t.bin"), bin_fixture()));
    BinRead r;
    read_bin(t.file("t.bin"), r);
    ASSERT_NE(r.x, nullptr) << r.out;
    EXPECT_EQ(r.x[0], 0.5f);
    EXPECT_EQ(r.x[1], -1.25f);
    EXPECT_EQ(r.x[2], 0.125f);
    EXPECT_EQ(r.t0, t0_leap_noon);
    EXPECT_EQ(r.h.mois, 2);
    EXPECT_EQ(r.h.jour, 29);
    expect_fixture_header(r.h);
    EXPECT_NE(r.out.find(" header is swapped  ****************\n"), std::string::npos);
    EXPECT_NE(r.out.find(" date: 29/02/2000 12:00:01 \n"), std::string::npos);
    EXPECT_NE(r.out.find(" swapping 3 points \n"), std::string::npos);
}

TEST(SacBinReader, FullWidthTextAndUndefinedDay)
{
    const std::string bytes = bin_fixture([](SacBin &s) {
        s.text(0, 8, "ABCDEFGH"); // 8 characters, no blank
        s.text(160, 8, "LHZ12345");
        s.ival[1] = -12345;       // NZJDAY undefined
    });
    TempDir t;
    ASSERT_TRUE(write_file(t.file("t.bin"), bytes));
    BinRead r;
    r.h.mois = 7;
    r.h.jour = 9;
    read_bin(t.file("t.bin"), r);
    ASSERT_NE(r.x, nullptr);
    EXPECT_STREQ(r.h.staname, "ABCDEFGH");
    EXPECT_STREQ(r.h.ax, "LHZ1234");
    EXPECT_EQ(r.h.mois, 1);
    EXPECT_EQ(r.h.jour, 1);
    EXPECT_EQ(r.t0, date2sec70(2000, 1, 1, 12, 0, 1.5));
}

TEST(SacBinReader, MissingFileGivesNull)
{
    TempDir t;
    BinRead r;
    read_bin(t.file("none.bin"), r);
    EXPECT_EQ(r.x, nullptr);
    EXPECT_NE(r.out.find("pb to open :" + t.file("none.bin") + " (No such file or directory)\n"), std::string::npos);
}

// A FIFO, a directory or a device named as a trace is refused at once by
// both readers: never waited on, never read as samples.
TEST(SacReaders, InputsThatAreNoRegularFileAreRefused)
{
    TempDir t;
    const std::string fifo = t.file("fifo.sac");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {fifo, t.path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        AsciiRead a;
        read_ascii(path, a);
        EXPECT_EQ(a.x, nullptr);
        EXPECT_NE(a.err.find(path + ": "), std::string::npos) << a.err;
        BinRead b;
        read_bin(path, b);
        EXPECT_EQ(b.x, nullptr);
        EXPECT_NE(b.out.find("pb to open :" + path + " (not a regular file)\n"), std::string::npos) << b.out;
    }
}

// The header dump /tmp/flog.txt, in a /tmp of the test's own: a link planted
// at that name is replaced by the dump, its target kept; a read that gives
// up leaves the last dump in place and no file of its own behind.
TEST(SacBinReader, HeaderDumpReplacesALinkAndLeavesNothingBehind)
{
    const TmpfsRun r = with_private_tmpfs("/tmp", "1m", [](bool mounted) {
        if (!mounted)
            return 77;
        int failures = 0;
        const auto check = [&](bool ok, const char *what) {
            if (!ok) {
                printf("FAILED: %s\n", what);
                failures++;
            }
        };
        check(write_file("/tmp/victim.txt", "keep\n") && write_file("/tmp/t.bin", bin_fixture())
                  && write_file("/tmp/short.bin", bin_fixture().substr(0, 100))
                  && symlink("/tmp/victim.txt", "/tmp/flog.txt") == 0,
              "fixture");
        double t0 = 0;
        sac h{};
        fvecteur x = read_sac_bin_ONE_COMP(1, "/tmp/t.bin", &t0, &h);
        check(x != nullptr, "the trace is read");
        free_fvect(x);
        check(read_file("/tmp/victim.txt") == "keep\n", "the link's target is kept");
        struct stat st;
        check(lstat("/tmp/flog.txt", &st) == 0 && S_ISREG(st.st_mode), "the dump is a file");
        const std::string dump = read_file("/tmp/flog.txt");
        // 22 header lines, then the three samples as stored.
        const std::string samples = "1.000000E+00\n-2.500000E+00\n2.500000E-01\n";
        check(std::count(dump.begin(), dump.end(), '\n') == 25
                  && dump.substr(dump.size() - samples.size()) == samples,
              "the dump holds the header and the samples");
        const pid_t pid = fork();
        if (pid == 0) {
            double t1 = 0;
            sac h1{};
            read_sac_bin_ONE_COMP(1, "/tmp/short.bin", &t1, &h1);
            _exit(0);
        }
        int status = 0;
        check(waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 255,
              "a short header ends the reader");
        check(read_file("/tmp/flog.txt") == dump, "the last whole dump stays");
        check(dir_entries("/tmp", nullptr, LISTING_NAMES)
                  == std::vector<std::string>{"flog.txt", "short.bin", "t.bin", "victim.txt"},
              "no other file in /tmp");
        return failures == 0 ? 0 : 1;
    });
    if (!r.mounted)
        GTEST_SKIP() << "no private mount can be made here";
    EXPECT_EQ(r.status, 0) << r.out;
}

// The same file with every number in the host's (little-endian) byte order.
std::string host_order(std::string bytes)
{
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        if (at >= 440 && at < 632)
            continue; // text fields stay
        std::swap(bytes[at], bytes[at + 3]);
        std::swap(bytes[at + 1], bytes[at + 2]);
    }
    return bytes;
}

// The fixture trace as text with B (the first word of header line 2).
std::string with_b(const char *b)
{
    SacAscii s = ascii_fixture();
    s.line[2] = std::string(b) + " -12345 -12345 -12345 -12345";
    return s.text();
}

// The trace at path read by the binary or the alphanumeric reader that
// says why it refuses one, its console lines left out.
fvecteur read_trace(bool binary, const std::string &path, double *t0, sac *h, std::string *why)
{
    fvecteur x = nullptr;
    captured([&] {
        x = binary ? read_sac_bin_trace(path.c_str(), t0, h, why)
                   : read_sac_ascii_trace(path.c_str(), t0, h, why);
    });
    return x;
}

// The first sample is at the reference time plus B, an undefined B
// counting as 0, in both readers; B is kept in the summary.
TEST(SacReaders, BeginTimeMovesTheStart)
{
    const struct {
        bool binary;
        float b;
        double t0, delta_T;
    } cases[] = {
        {false, -0.5f, t0_leap_noon - 0.5, -0.5},
        {false, 600.0f, t0_leap_noon + 600.0, 600.0},
        {false, -12345.0f, t0_leap_noon, 0.0},
        {true, 2.25f, t0_leap_noon + 2.25, 2.25},
        {true, -12345.0f, t0_leap_noon, 0.0},
    };
    TempDir t;
    const std::string path = t.file("t.sac");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.b);
        char b[32];
        snprintf(b, sizeof b, "%g", c.b);
        ASSERT_TRUE(write_file(path, c.binary ? bin_fixture([&](SacBin &s) { s.fval[5] = c.b; })
                                              : with_b(b)));
        double t0 = 0;
        sac h{};
        std::string why;
        fvecteur x = read_trace(c.binary, path, &t0, &h, &why);
        ASSERT_NE(x, nullptr) << why;
        free_fvect(x);
        EXPECT_EQ(t0, c.t0);
        EXPECT_EQ(h.delta_T, c.delta_T);
        EXPECT_EQ(h.hh * 3600 + h.mm * 60 + h.ss, 12 * 3600 + 1); // the reference time
    }
}

// The reads for a caller that goes on: a trace that cannot be used whole is
// null with its reason, never padded, never the end of the program; a good
// trace reads as the plain readers read it.
TEST(SacReaders, TraceReadsGiveTheReasonAndGoOn)
{
    SacAscii longer = ascii_fixture();
    longer.npts = 5;
    SacAscii minus = ascii_fixture();
    minus.line[16] = "500 6 -12345 -12345 -5";
    SacAscii bad_sample = ascii_fixture();
    bad_sample.body = "1.0 2.0 x3\n";
    SacAscii cut_sample = ascii_fixture();
    cut_sample.body = "1.0\n2.0\n12O\n";
    SacAscii no_scale = ascii_fixture();
    no_scale.scale = -12345.0;
    SacAscii cut = ascii_fixture();
    cut.header_lines = 12;
    const struct {
        bool binary;
        std::string bytes, why;
    } cases[] = {
        {false, "", "the file ends before header line 1"},
        {false, cut.text(), "the file ends before header line 13"},
        {false, std::string("\x01\x02garbage\xff\n", 12) + ascii_fixture().text(),
         "header line 1 cannot be read: \"\\x01\\x02garbage\\xff\" is not a number"},
        {false, no_scale.text(), "SCALE is undefined (-12345)"},
        {false, minus.text(), "NPTS is -5"},
        {false, with_b("nan"), "B is not a finite number"},
        {false, with_b("x"), "header line 2 cannot be read: \"x\" is not a number"},
        {false, longer.text(), "the file ends after 3 of its 5 samples"},
        {false, bad_sample.text(), "sample 3 on line 31 is not a number: \"x3\""},
        {false, cut_sample.text(), "sample 3 on line 33 is not a number: \"12O\""},
        {true, "", "the file is empty"},
        {true, bin_fixture().substr(0, 100), "the header ends after 100 of its 632 bytes"},
        {true, bin_fixture().substr(0, 632 + 8), "NPTS 3 is more than the 2 samples the file holds"},
        {true, bin_fixture([](SacBin &s) { s.ival[9] = -5; }), "NPTS is -5"},
        {true, bin_fixture([](SacBin &s) { s.fval[3] = 0.0f; }), "SCALE is 0"},
        {true, bin_fixture([](SacBin &s) { s.fval[3] = -12345.0f; }),
         "SCALE is undefined (-12345)"},
        {true, bin_fixture([](SacBin &s) { s.fval[5] = 2.0e9f; }),
         "B is beyond 1e9 s either way"},
        {true, host_order(bin_fixture([](SacBin &s) { s.ival[6] = 6; })),
         "NPTS 50331648 is more than the 3 samples the file holds: the file looks "
         "little-endian, this machine's byte order, and this reader takes big-endian files "
         "(brolle reverses the byte order of such files)"},
    };
    TempDir t;
    const std::string path = t.file("t.sac");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(write_file(path, c.bytes));
        double t0 = 0;
        sac h{};
        std::string why;
        fvecteur x = read_trace(c.binary, path, &t0, &h, &why);
        EXPECT_EQ(x, nullptr);
        free_fvect(x);
        EXPECT_EQ(why, c.why);
    }

    // Good files: the samples the plain readers give.
    for (bool binary : {false, true}) {
        ASSERT_TRUE(write_file(path, binary ? bin_fixture() : ascii_fixture().text()));
        double t0 = 0;
        sac h{};
        std::string why;
        fvecteur x = nullptr;
        captured([&] {
            x = binary ? read_sac_bin_trace(path.c_str(), &t0, &h, &why)
                       : read_sac_ascii_trace(path.c_str(), &t0, &h, &why);
        });
        ASSERT_NE(x, nullptr) << binary;
        EXPECT_EQ(x[2], binary ? 0.125f : 1.5e6f);
        EXPECT_EQ(t0, t0_leap_noon);
        free_fvect(x);
    }

    // A missing file and a FIFO.
    const std::string fifo = t.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (bool binary : {false, true}) {
        std::string why_missing, why_fifo;
        double t0 = 0;
        sac h{};
        captured_stderr([&] {
            captured([&] {
                const auto read = binary ? read_sac_bin_trace : read_sac_ascii_trace;
                EXPECT_EQ(read(t.file("none").c_str(), &t0, &h, &why_missing), nullptr);
                EXPECT_EQ(read(fifo.c_str(), &t0, &h, &why_fifo), nullptr);
            });
        });
        EXPECT_EQ(why_missing, "it cannot be opened: No such file or directory");
        EXPECT_EQ(why_fifo, "it is not a regular file");
    }
}

// The reader's messages go to standard output; the death tests send them to
// standard error, where the exit check can match them.
void read_bin_to_stderr(const std::string &path)
{
    on_stderr([&] {
        double t0 = 0;
        sac h{};
        free_fvect(read_sac_bin_ONE_COMP(1, path.c_str(), &t0, &h));
    });
}

TEST(SacBinReaderDeathTest, UnreadableFilesEndWithStatus255)
{
    TempDir t;
    const std::string path = t.file("t.bin");
    const struct {
        std::string bytes;
        const char *message;
    } cases[] = {
        {bin_fixture().substr(0, 100), "pb to read header of "},
        {bin_fixture().substr(0, 632 + 8), "pb to read  "},
        {bin_fixture([](SacBin &s) { s.ival[9] = -1; }), "pb to read header of "},
        {bin_fixture([](SacBin &s) { s.fval[3] = 0.0f; }), "pb to read header of "},
        {bin_fixture([](SacBin &s) { s.fval[3] = -12345.0f; }), "pb to read header of "},
        {bin_fixture([](SacBin &s) { s.ival[9] = 2147483647; }), "pb to read  "},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(write_file(path, c.bytes));
        EXPECT_EXIT(read_bin_to_stderr(path), testing::ExitedWithCode(255), c.message);
    }
}

} // namespace
