#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "captured_output.h"
#include "libQLN.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

TEST(SacHeader, UndefinedHeaderFields)
{
    const sac_bin_header &h = sac_header_undefined;
    EXPECT_EQ(h.fval[0], -12345.0f);
    EXPECT_EQ(h.fval[69], -12345.0f);
    EXPECT_EQ(h.ival[0], -12345);
    EXPECT_EQ(h.ival[39], -12345);
    EXPECT_EQ(std::string(h.kval + SAC_KSTNM, 8), "-12345  ");
    EXPECT_EQ(std::string(h.kval + SAC_KEVNM, 16), "-12345          ");
    EXPECT_EQ(std::string(h.kval + SAC_KHOLE, 8), "-12345  ");
    EXPECT_EQ(std::string(h.kval + SAC_KCMPNM, 8), "-12345  ");
    EXPECT_EQ(std::string(h.kval + SAC_KINST, 8), "-12345  ");
}

TEST(SacHeader, DumpGrouping)
{
    TempDir t;
    const std::string path = t.file("dump.txt");
    sac_bin_header h = sac_header_undefined;
    h.ival[SAC_NPTS] = 2147483647;
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(captured([&] { print_header_sac(f, &h); }), " printing the header\n");
    fclose(f);

    const std::vector<std::string> lines = split_lines(read_file(path));
    ASSERT_EQ(lines.size(), 22u);
    const std::string v = "-12345.000000 ";
    const int counts[14] = {5, 5, 5, 5, 5, 4, 5, 5, 6, 5, 5, 5, 5, 5};
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(lines[static_cast<size_t>(i)], repeat(v, counts[i])) << "line " << i + 1;
    EXPECT_EQ(lines[14], repeat("-12345 ", 5));
    EXPECT_EQ(lines[15], repeat("-12345 ", 4) + "2147483647 ");
    EXPECT_EQ(lines[21], repeat("-12345 ", 5));
}

TEST(TextFields, BoundedCopyTrimsAndCuts)
{
    char dst[8];
    EXPECT_EQ(copy_text_field(dst, sizeof dst, "BHZ     ", 8), 1);
    EXPECT_STREQ(dst, "BHZ");
    EXPECT_EQ(copy_text_field(dst, sizeof dst, "  AB CD ", 8), 1);
    EXPECT_STREQ(dst, "AB CD");
    EXPECT_EQ(copy_text_field(dst, sizeof dst, "ABCDEFGH", 8), 0); // no room for all 8
    EXPECT_STREQ(dst, "ABCDEFG");
    EXPECT_EQ(copy_text_field(dst, sizeof dst, "AB\0CDEFG", 8), 1);
    EXPECT_STREQ(dst, "AB");
    EXPECT_EQ(copy_text_field(dst, sizeof dst, "        ", 8), 1);
    EXPECT_STREQ(dst, "");
}

TEST(TextFields, ScanLikeScanfButBounded)
{
    double d = 0;
    float f = 0;
    int32_t i = 0;
    char w[4];
    const text_field fields[] = {{FIELD_DOUBLE, &d, 0}, {FIELD_FLOAT, &f, 0},
                                 {FIELD_INT32, &i, 0}, {FIELD_WORD, w, sizeof w}};
    EXPECT_EQ(scan_fields(" 0.25\t-1.5e2\r\n 42 station\r", fields, 4), 4);
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(f, -150.0f);
    EXPECT_EQ(i, 42);
    EXPECT_STREQ(w, "sta");
    // Conversion stops where the number does, as scanf's: "12.5" as an
    // integer gives 12 and the next integer fails on ".5".
    const text_field ints[] = {{FIELD_INT32, &i, 0}, {FIELD_INT32, &i, 0}};
    EXPECT_EQ(scan_fields("12.5 7", ints, 2), 1);
    EXPECT_EQ(scan_fields("", ints, 2), 0);
    // An integer outside int32 fails, or saturates where only the start
    // of a text has to be an integer.
    EXPECT_EQ(scan_fields("4294967296", ints, 1), 0);
    const text_field leading[] = {{FIELD_LEADING_INT32, &i, 0}};
    EXPECT_EQ(scan_fields("200002291200xyz", leading, 1), 1);
    EXPECT_EQ(i, 2147483647);
}

// A numeric header line gives its five numbers and nothing after them.
// Words part at blanks and at the sign of a number that fills its column;
// an integer line that does not read so reads by its 10-column fields, as
// "%10d" fills them (a value of 10 digits touching the one before).
TEST(SacNumberLine, FiveValuesWordsOrTenColumnFields)
{
    const struct {
        const char *line;
        int got;
        const char *bad;
        int32_t v[5];
    } ints[] = {
        {"      2011       166         9        31        30", 5, "", {2011, 166, 9, 31, 30}},
        {"2011 166\t9 31 30\r", 5, "", {2011, 166, 9, 31, 30}},
        {"     0     6-12345-12345     3", 5, "", {0, 6, -12345, -12345, 3}},
        {"         0         6    -123451234567890      5475", 5, "", {0, 6, -12345, 1234567890, 5475}},
        {"         0         612345678901234567890      5475\n", 5, "",
         {0, 6, 1234567890, 1234567890, 5475}},
        {"-123456789-123456789-123456789-1234567891234567890", 5, "",
         {-123456789, -123456789, -123456789, -123456789, 1234567890}},
        // A sixth value, blank-separated or in a sixth field.
        {"2011 166 9 31 30 7", 5, "7", {2011, 166, 9, 31, 30}},
        {"         0         6    -123451234567890      5475         7", 5, "7",
         {0, 6, -12345, 1234567890, 5475}},
        // Fields that do not hold one integer ending at their last column.
        {"   12345678901         6    -12345    -12345", 0, "12345678901", {}},
        {"         0         612345678901234567890", 1, "612345678901234567890", {}},
        {"1234567890123456789     -12345    -12345      5475", 0, "1234567890123456789", {}},
        {"2011 166 9 31", 4, "", {}},
        {"2011 166 9.5 31 30", 2, "9.5", {}},
    };
    for (const auto &c : ints) {
        SCOPED_TRACE(c.line);
        int32_t v[5] = {-1, -1, -1, -1, -1};
        const text_field f[5] = {{FIELD_INT32, &v[0], 0}, {FIELD_INT32, &v[1], 0},
                                 {FIELD_INT32, &v[2], 0}, {FIELD_INT32, &v[3], 0},
                                 {FIELD_INT32, &v[4], 0}};
        std::string bad;
        EXPECT_EQ(scan_sac_number_line(c.line, strlen(c.line), f, &bad), c.got);
        EXPECT_EQ(bad, c.bad);
        for (int k = 0; c.got == 5 && k < 5; k++)
            EXPECT_EQ(v[k], c.v[k]) << k;
    }
    // Float lines: words only; a sixth value is named.
    double d[5] = {};
    const text_field f[5] = {{FIELD_DOUBLE, &d[0], 0}, {FIELD_DOUBLE, &d[1], 0},
                             {FIELD_DOUBLE, &d[2], 0}, {FIELD_DOUBLE, &d[3], 0},
                             {FIELD_DOUBLE, &d[4], 0}};
    std::string bad;
    const std::string full = " 1.00000000E+00-2.27070000E+04 2.42200000E+04 8.21231000E+08"
                             "-1.23450000E+04";
    EXPECT_EQ(scan_sac_number_line(full.data(), full.size(), f, &bad), 5);
    EXPECT_EQ(bad, "");
    EXPECT_EQ(d[1], -22707.0);
    EXPECT_EQ(d[4], -12345.0);
    const std::string six = full + "-7";
    EXPECT_EQ(scan_sac_number_line(six.data(), six.size(), f, &bad), 5);
    EXPECT_EQ(bad, "-7");
}

} // namespace
