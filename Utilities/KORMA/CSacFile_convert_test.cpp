/*
 * Tests the conversion of binary SAC files with reversed byte order into alphanumeric files. The
 * Convert fixture writes a SacBin under a fresh temporary directory and runs sac_bin_to_ascii with
 * its output captured. Each test then checks the converted text, its name, or, for a skipped file,
 * the message and a directory holding only the input. cfg starts zeroed, so sac_ascii_dir is empty
 * and conversion_dir puts every converted file in sac_bin_dir, beside its input. Two tests also
 * read the result back with load_station_channels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "CByteSwap.h"
#include "CSacFile.h"
#include "exit_output.h"
#include "korma_test_util.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

// The name for an unedited SacBin: its reference time 2009, day 049, 21:53, network G, station
// KONO, location 00, component LHZ.
const char kOut[] = "2009.049.21.53.G.KONO.00.LHZ.SAC.ASC";

struct Convert : ::testing::Test {
    TempDir bin, logs, tmp;
    KormaTmp env{tmp.path()};
    mm_config cfg{};
    CSacFile sac;

    void SetUp() override
    {
        strcpy(cfg.sac_bin_dir, bin.path().c_str());
        strcpy(cfg.debug_log, logs.file("debug.log").c_str());
    }
    // Returns 1 for a converted file and 0 for a skipped one; r starts at -1, so a call that never
    // returns shows up as neither.
    int convert(const std::string &name, SacBin &s, std::string *out = nullptr)
    {
        EXPECT_TRUE(write_file(bin.file(name), s.file()));
        int r = -1;
        const std::string path = bin.file(name);
        const std::string printed =
            captured([&] { r = sac.sac_bin_to_ascii(path.c_str(), name.c_str(), &cfg); });
        if (out != nullptr)
            *out = printed;
        return r;
    }
};

typedef std::vector<unsigned char> Bytes;

// The bytes of a T made of `in`, after swap.
template <typename T, typename Swap>
Bytes swapped(const Bytes &in, Swap swap)
{
    // memcpy in and out keeps the exact byte layout of T without reading the vector's storage
    // through another type.
    T v;
    memcpy(&v, in.data(), sizeof v);
    swap(&v);
    Bytes out(sizeof v);
    memcpy(out.data(), &v, sizeof v);
    return out;
}

// Each width must come back as its bytes in reverse order, whatever value they make.
TEST(CByteSwap, ReversesBytesOfEveryWidth)
{
    CByteSwap s;
    EXPECT_EQ(swapped<int16_t>({0xAB, 0xCD}, [&](int16_t *v) { s.swap_short_bytes(v); }),
              (Bytes{0xCD, 0xAB}));
    EXPECT_EQ(swapped<int32_t>({1, 2, 3, 4}, [&](int32_t *v) { s.swap_long_bytes(v); }),
              (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(swapped<float>({0x00, 0x00, 0x80, 0x3F}, [&](float *v) { s.swap_float_bytes(v); }),
              (Bytes{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(swapped<double>({1, 2, 3, 4, 5, 6, 7, 8}, [&](double *v) { s.swap_double_bytes(v); }),
              (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
}

// A big-endian file written byte by byte converts to the complete header
// and samples, and the loader reads the converted file back.
TEST_F(Convert, BigEndianFileToAlphanumeric)
{
    SacBin s;
    s.samples = {1.0f, -2.5f, 0.5f};
    s.fval[31] = -21.25f; // STLA: the loader needs a station position
    s.fval[32] = -175.25f; // STLO
    std::string out;
    // The first sample's bytes as stored: 3F 80 00 00.
    EXPECT_EQ(s.file().substr(632, 4), std::string("\x3F\x80\x00\x00", 4));
    ASSERT_EQ(convert("kono.z.bin", s, &out), 1);
    // The path is not printed here; only convert_sac_bin_dir prints it before the call. "sresp:"
    // shows the two KHOLE characters.
    EXPECT_EQ(out, "file: kono.z.bin sresp:00\n");
    const std::string text = read_file(bin.file(kOut));
    // The 70 floats take 14 lines of 5: the first line holds DELTA and SCALE at 1, and line six
    // holds STLA and STLO.
    const std::string u5 = "-12345.000000\t-12345.000000\t-12345.000000\t-12345.000000\t-12345.000000\n";
    std::string expected = "1.000000\t-12345.000000\t-12345.000000\t1.000000\t-12345.000000\n";
    for (int i = 0; i < 13; i++)
        expected += i == 5 ? "-12345.000000\t-21.250000\t-175.250000\t-12345.000000\t-12345.000000\n"
                           : u5;
    // NZSEC and NZMSEC are 0, NVHDR is 6 and NPTS is 3, the tenth integer.
    expected += "2009\t49\t21\t53\t0\n0\t6\t-12345\t-12345\t3\n";
    for (int i = 0; i < 5; i++)
        expected += "-12345\t-12345\t-12345\t-12345\t-12345\n";
    // The last integer line keeps a blank before its newline, from the i == 39 format.
    expected += "-12345\t-12345\t-12345\t-12345\t-12345 \n";
    // The text fields are printed with %s as stored, so their trailing blanks stay.
    expected += "KONO   \t-12345         \n";
    expected += "00     \t-12345 \t-12345 \n";
    for (int i = 0; i < 4; i++)
        expected += "-12345 \t-12345 \t-12345 \n";
    expected += "-12345 \t-12345 \tLHZ    \n";
    expected += "G      \t-12345 \t-12345 \n";
    expected += "   1.000000E+00   -2.500000E+00    5.000000E-01 \n";
    EXPECT_EQ(text, expected);

    // Read back by the station loader.
    strcpy(cfg.sac_ascii_dir, bin.path().c_str());
    station_record sta{};
    mat big = nullptr;
    const std::string conv = bin.file(kOut);
    captured([&] { big = sac.load_station_channels(0, conv.c_str(), &sta, &cfg); });
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(sta.npts, 3);
    EXPECT_EQ(big[0][0], 1.0);
    EXPECT_EQ(big[0][1], -2.5);
    EXPECT_EQ(big[0][2], 0.5);
    EXPECT_STREQ(sta.station, "KONO");
    EXPECT_STREQ(sta.network, "G");
    EXPECT_STREQ(sta.location, "00");
    // comp[0] is the last letter of KCMPNM "LHZ".
    EXPECT_STREQ(sta.comp[0], "Z");
    free_mat(big);
}

// offset is a byte offset in kval: 0 is KSTNM and 24 is KHOLE. An empty or undefined KHOLE gives
// an empty location, and only the first two KHOLE characters reach the name.
TEST_F(Convert, CodesOfTheOutputName)
{
    const struct {
        const char *what;
        int offset;
        std::string text;
        const char *name;
    } cases[] = {
        {"blank KHOLE", 24, "", "2009.049.21.53.G.KONO..LHZ.SAC.ASC"},
        {"undefined KHOLE", 24, "-12345", "2009.049.21.53.G.KONO..LHZ.SAC.ASC"},
        {"KHOLE beginning with 00", 24, "001", "2009.049.21.53.G.KONO.00.LHZ.SAC.ASC"},
        {"8-character KSTNM", 0, "ABCDEFGH", "2009.049.21.53.G.ABCDEFG.00.LHZ.SAC.ASC"},
        {"blanks inside KSTNM", 0, "K NO", "2009.049.21.53.G.KNO.00.LHZ.SAC.ASC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so an earlier case's file cannot satisfy file_exists.
        TempDir dir;
        strcpy(cfg.sac_bin_dir, dir.path().c_str());
        SacBin s;
        s.samples = {1.0f};
        s.text(c.offset, 8, c.text);
        ASSERT_TRUE(write_file(dir.file("x.bin"), s.file()));
        const std::string path = dir.file("x.bin");
        int r = -1;
        captured([&] { r = sac.sac_bin_to_ascii(path.c_str(), "x.bin", &cfg); });
        EXPECT_EQ(r, 1);
        EXPECT_TRUE(file_exists(dir.file(c.name)));
    }
}

// B of 2.5 h moves the first sample into the next day: the name carries
// that time, the header is copied with its B, and the loader reading the
// converted file back puts the first sample there too.
TEST_F(Convert, BeginTimeNamesTheFirstSampleAndReadsBack)
{
    // B of 9000 s is 2.5 h: 21:53 plus 2:30 is 00:23 on day 050.
    SacBin s;
    s.samples = {1.0f, 2.0f};
    s.fval[5] = 9000.0f; // B
    s.fval[31] = -21.25f;
    s.fval[32] = -175.25f;
    ASSERT_EQ(convert("kono.z.bin", s), 1);
    const char name[] = "2009.050.00.23.G.KONO.00.LHZ.SAC.ASC";
    const std::vector<std::string> lines = split_lines(read_file(bin.file(name)));
    ASSERT_GT(lines.size(), 15u);
    // lines[1] holds floats 5 to 9, so B comes first. lines[14], the first integer line, keeps the
    // unmoved reference time.
    EXPECT_EQ(lines[1], "9000.000000\t-12345.000000\t-12345.000000\t-12345.000000\t-12345.000000");
    EXPECT_EQ(lines[14], "2009\t49\t21\t53\t0");

    strcpy(cfg.sac_ascii_dir, bin.path().c_str());
    station_record sta{};
    mat big = nullptr;
    const std::string conv = bin.file(name);
    captured([&] { big = sac.load_station_channels(0, conv.c_str(), &sta, &cfg); });
    ASSERT_NE(big, nullptr);
    free_mat(big);
    // Day 050 of 2009 is February 19 (31 + 19).
    EXPECT_EQ(sac.start[0], date2sec70(2009, 2, 19, 0, 23, 0.0));
    EXPECT_EQ(sta.jday, 50);
    EXPECT_EQ(sta.hour * 100 + sta.minute, 23);
}

// A skipped file must return 0, print its reason and leave no converted or partial file.
TEST_F(Convert, FilesThatAreSkipped)
{
    const struct {
        const char *what;
        std::function<void(SacBin &)> edit;
        const char *message;
    } cases[] = {
        {"short sample block", [](SacBin &s) { s.ival[9] = 3; s.samples = {1.0f, 2.0f}; },
         " pb: NPTS 3 of "},
        {"sample block cut inside a sample", [](SacBin &s) { s.samples = {1.0f, 2.0f}; s.keep = 632 + 6; },
         " pb: NPTS 2 of "},
        {"NPTS 0", [](SacBin &s) { s.ival[9] = 0; }, " pb: NPTS 0 of "},
        {"NPTS negative", [](SacBin &s) { s.ival[9] = -5; s.samples = {1.0f}; }, " pb: NPTS -5 of "},
        {"huge NPTS", [](SacBin &s) { s.ival[9] = 2000000000; s.samples = {1.0f}; },
         " pb: NPTS 2000000000 of "},
        {"short header", [](SacBin &s) { s.keep = 600; }, "Pb to read header "},
        {"B not finite", [](SacBin &s) { s.fval[5] = NAN; s.samples = {1.0f}; },
         ": B is not a finite number; skipped"},
        {"KSTNM holding /", [](SacBin &s) { s.text(0, 8, "../x"); s.samples = {1.0f}; },
         " pb to create "},
        {"KNETWK ..", [](SacBin &s) { s.text(168, 8, ".."); s.samples = {1.0f}; }, " pb to create "},
        {"KCMPNM holding /", [](SacBin &s) { s.text(160, 8, "L/Z"); s.samples = {1.0f}; },
         " pb to create "},
        {"KCMPNM of 1 character", [](SacBin &s) { s.kval[161] = '\0'; s.samples = {1.0f}; },
         " pb to create "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        strcpy(cfg.sac_bin_dir, dir.path().c_str());
        SacBin s;
        c.edit(s);
        ASSERT_TRUE(write_file(dir.file("x.bin"), s.file()));
        const std::string path = dir.file("x.bin");
        int r = -1;
        const std::string out =
            captured([&] { r = sac.sac_bin_to_ascii(path.c_str(), "x.bin", &cfg); });
        EXPECT_EQ(r, 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // Nothing but the input file in the directory.
        char names[4][QLN_PATH];
        // One entry: the input file alone.
        captured([&] { EXPECT_EQ(list_dir_unix3(4, dir.path().c_str(), "*", names), 1); });
    }
}

// The converted file is never written through a link planted at its name,
// a FIFO named as a binary file is passed over unread, and a write that
// fails ends the run without leaving a cut file.
TEST_F(Convert, LinksFifosAndFailedWrites)
{
    // 1000 samples make a converted file far beyond the 4096-byte limit set below.
    SacBin s;
    s.samples = std::vector<float>(1000, 1.5f);
    const std::string out = bin.file(kOut);
    ASSERT_TRUE(write_file(bin.file("victim.txt"), "keep\n"));
    // A symbolic link already stands at the output name; the conversion must refuse it and leave
    // its target unchanged.
    ASSERT_EQ(symlink(bin.file("victim.txt").c_str(), out.c_str()), 0);
    std::string printed;
    EXPECT_EQ(convert("x.bin", s, &printed), 0);
    EXPECT_NE(printed.find(" pb to create " + out + "\n"), std::string::npos) << printed;
    EXPECT_EQ(read_file(bin.file("victim.txt")), "keep\n");
    // Removed so the later write attempts use the name again.
    ASSERT_EQ(unlink(out.c_str()), 0);

    const std::string fifo = bin.file("fifo.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int r = -1;
    // A FIFO with no writer must end in a header read failure, not a wait.
    printed = captured([&] { r = sac.sac_bin_to_ascii(fifo.c_str(), "fifo.bin", &cfg); });
    EXPECT_EQ(r, 0);
    EXPECT_NE(printed.find("Pb to read header " + fifo + "\n"), std::string::npos) << printed;

    // The converted file takes about 18 kB: files may not grow past 4096.
    const std::string path = bin.file("x.bin");
    // SIGXFSZ is ignored so that exceeding RLIMIT_FSIZE fails the write instead of killing the
    // process; the failed commit then ends the run through qln_fatal.
    printed = output_of_exit(logs.file("out.txt"), [&] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        sac.sac_bin_to_ascii(path.c_str(), "x.bin", &cfg);
    });
    EXPECT_NE(printed.find(" pb to write " + out + ": File too large\n"), std::string::npos) << printed;
    // The failed write leaves no file at the output name.
    EXPECT_FALSE(file_exists(out));
}

// A file written in this machine's own byte order (little-endian files are
// the common case on Linux) reads, reversed, as a header of another
// version: it is named as such, not by its absurd NPTS, and nothing is
// written.
TEST_F(Convert, FileInTheMachinesOwnByteOrder)
{
    SacBin s;
    s.samples = {1.0f, 2.0f, 3.0f};
    // Called only for its effect of setting NPTS from the samples; the bytes are then assembled
    // below without reversal.
    s.file(); // NPTS from the samples
    // The header arrays are copied in host order, so NVHDR reads 6 as stored and not once
    // reversed, which stored_in_host_order detects.
    std::string native(reinterpret_cast<const char *>(s.fval), sizeof s.fval);
    native.append(reinterpret_cast<const char *>(s.ival), sizeof s.ival);
    native.append(s.kval, sizeof s.kval);
    native.append(reinterpret_cast<const char *>(s.samples.data()), 3 * sizeof(float));
    ASSERT_TRUE(write_file(bin.file("le.sac"), native));
    const std::string path = bin.file("le.sac");
    int r = -1;
    const std::string out = captured([&] { r = sac.sac_bin_to_ascii(path.c_str(), "le.sac", &cfg); });
    EXPECT_EQ(r, 0);
    // The two blanks come from "file: le.sac " followed by " pb:".
    EXPECT_EQ(out, "file: le.sac  pb: " + path + " is already in this machine's byte order "
                   "(header version 6 without reversal): the conversion reads files of the "
                   "opposite byte order; skipped\n");
    char names[4][QLN_PATH];
    captured([&] { EXPECT_EQ(list_dir_unix3(4, bin.path().c_str(), "*", names), 1); });
}

// The whole directory with standard input at its end: the empty answer
// selects every entry; a bad file is passed over.
TEST_F(Convert, DirectoryWithEmptyAnswer)
{
    SacBin z, e, bad;
    z.samples = {1.0f};
    e.samples = {2.0f};
    e.text(160, 8, "LHE");
    // NPTS 9 with no samples stored exceeds the file's capacity, so c.bin is passed over.
    bad.ival[9] = 9;
    ASSERT_TRUE(write_file(bin.file("a_noext"), z.file()));
    ASSERT_TRUE(write_file(bin.file("b.bin"), e.file()));
    ASSERT_TRUE(write_file(bin.file("c.bin"), bad.file()));
    // The child's standard input is at its end, so console_read_line returns 0 and the selection
    // becomes "*.*"; a_noext, whose name has no dot, is still converted.
    EXPECT_EXIT(on_stderr([&] {
                    sac.convert_sac_bin_dir(&cfg);
                    // EXPECT_EXIT needs the child to exit; returning would fail the test.
                    exit(0);
                }),
                testing::ExitedWithCode(0), "selection of SAC_BIN files \\? \\[ enter for ALL \\] ");
    EXPECT_TRUE(file_exists(bin.file("2009.049.21.53.G.KONO.00.LHZ.SAC.ASC")));
    EXPECT_TRUE(file_exists(bin.file("2009.049.21.53.G.KONO.00.LHE.SAC.ASC")));
    char names[8][QLN_PATH];
    // Five entries: the three inputs and the two converted files, none from c.bin.
    captured([&] { EXPECT_EQ(list_dir_unix3(8, bin.path().c_str(), "*", names), 5); });
}

} // namespace
