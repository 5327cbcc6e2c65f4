#include "sample_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_temp_dir.h"

namespace {

// What n calls of fscanf(f, "%lf") give on the text, stopping at the first
// that fails (*count: the numbers scanned): the reference the block reader
// has to match.
std::vector<double> scanf_reference(const std::string &path, int32_t n, int32_t *count)
{
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    FILE *f = fopen(path.c_str(), "r");
    *count = 0;
    while (f != nullptr && *count < n && fscanf(f, "%lf", &x[static_cast<size_t>(*count)]) == 1)
        ++*count;
    if (f != nullptr)
        fclose(f);
    return x;
}

// The block reader's samples and count on the same text.
std::vector<double> block_read(const std::string &path, int32_t n, int32_t *count)
{
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    FILE *f = fopen(path.c_str(), "r");
    *count = f != nullptr ? read_samples(f, n, x.data()) : -1;
    if (f != nullptr)
        fclose(f);
    return x;
}

// Equal bit for bit (a NaN, -0.0 and 0.0 told apart).
bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// Each text read by the block reader gives what fscanf gives, value for
// value and up to the same first number refused.
TEST(ReadSamples, MatchesFscanfOnEveryForm)
{
    const std::string long_digits = "0." + std::string(800, '3') + "1";
    const char *cases[] = {
        "1 2 3 4 5",
        // Columns padded with blanks, as traces are written.
        "            -27             22\n             -1          +3.5e1",
        "  \t\n\r\v\f-1.5e-3\n2.25E+02\r\n3.",
        "-0 0 -0.0 .5 -.5 00012 1e5 1E-5",
        // At the edges of exact digits and exact powers of ten.
        "9007199254740993 9007199254740992 1e22 1e23 1.5e-21 123e-25 -0e5 7",
        "0.1234567890123456789 12345678901234567890123 1e-22 8.5e-23 1",
        // The forms only fscanf knows: its own reading of each.
        "+1 +2.5 3",
        "nan 1 -inf inf INFINITY 2",
        "0x1p3 0X1.8P1 4",
        "1e400 -1e400 1e-400 4.9e-324 2.2250738585072011e-308 5",
        // A number running into other characters: read up to them, then
        // the next scan fails there.
        "1.5abc 2",
        "1,5 2",
        "1e 2",
        "1e+ 2",
        "1ex 2",
        "-x 2",
        "+-5 2",
        "2 3 x 4",
        // Fewer numbers than asked, and nothing at all.
        "1 2",
        "",
        "   \n",
    };
    TempDir dir;
    const std::string path = dir.file("samples.txt");
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(write_file(path, text));
        int32_t count = 0, expected = 0;
        EXPECT_TRUE(same_bits(block_read(path, 8, &count), scanf_reference(path, 8, &expected)));
        EXPECT_EQ(count, expected);
    }
    // A number of 800 digits, and a NUL byte among the numbers.
    for (const std::string &text : {long_digits + " 7", std::string("1 2\0 3 4", 8)}) {
        ASSERT_TRUE(write_file(path, text));
        int32_t count = 0, expected = 0;
        EXPECT_TRUE(same_bits(block_read(path, 4, &count), scanf_reference(path, 4, &expected)));
        EXPECT_EQ(count, expected);
        EXPECT_EQ(count, 2);
    }
}

// Numbers across the reader's block boundaries, and one number longer than
// a block, read as fscanf reads them; the count is what was asked.
TEST(ReadSamples, NumbersAcrossBlocks)
{
    std::string text;
    for (int i = 0; text.size() < 300000; i++)
        text += std::to_string(i * 0.001 - 37.5) + ((i % 5 == 4) ? "\n" : "  ");
    text += std::string(70000, '1') + ".5e-69990 -2\n";
    TempDir dir;
    const std::string path = dir.file("samples.txt");
    ASSERT_TRUE(write_file(path, text));
    int32_t words = 0;
    for (size_t i = 0; i < text.size(); i++)
        words += !isspace(static_cast<unsigned char>(text[i]))
                 && (i == 0 || isspace(static_cast<unsigned char>(text[i - 1])));
    int32_t count = 0, expected = 0;
    const std::vector<double> got = block_read(path, words + 3, &count);
    EXPECT_EQ(count, words);
    EXPECT_TRUE(same_bits(got, scanf_reference(path, words + 3, &expected)));
    EXPECT_EQ(expected, words);
    EXPECT_EQ(got[static_cast<size_t>(words - 1)], -2.0);
}

// Read from where the header left the stream, as the loader does.
TEST(ReadSamples, StartsAtTheStreamPosition)
{
    TempDir dir;
    const std::string path = dir.file("samples.txt");
    ASSERT_TRUE(write_file(path, "header 99\n1.25 +2 3\n"));
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    double x[4] = {};
    EXPECT_EQ(read_samples(f, 4, x), 3);
    fclose(f);
    EXPECT_EQ(x[0], 1.25);
    EXPECT_EQ(x[1], 2.0);
    EXPECT_EQ(x[2], 3.0);
    EXPECT_EQ(x[3], 0.0);
}
