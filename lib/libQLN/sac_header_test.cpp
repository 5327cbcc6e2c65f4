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

} // namespace
