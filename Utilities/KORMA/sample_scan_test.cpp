#include "sample_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_temp_dir.h"

namespace {

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// True when word is a decimal number as strtod reads it (a sign, digits,
// a point, an exponent) or nan or inf: no hexadecimal form, nothing after.
bool decimal_word(const std::string &word)
{
    char *stop = nullptr;
    strtod(word.c_str(), &stop);
    return !word.empty() && stop == word.c_str() + word.size()
           && word.find_first_of("xX(") == std::string::npos;
}

// Where the number that starts at text[pos] ends: white space, or a sign
// that is not an exponent's (numbers in full columns touch).
size_t number_end(const std::string &text, size_t pos)
{
    size_t end = pos + 1;
    while (end < text.size() && !is_space(text[end])
           && !((text[end] == '-' || text[end] == '+') && text[end - 1] != 'e'
                && text[end - 1] != 'E'))
        end++;
    return end;
}

// What the reader must give, number by number: each converted by strtod
// and used whole, stopping at the first that is not (*count: the numbers
// stored; *bad: the offset of the word refused, -1 at the end of the text).
std::vector<double> word_reference(const std::string &text, int32_t n, int32_t *count,
                                   long long *bad)
{
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    *count = 0;
    *bad = -1;
    size_t pos = 0;
    while (*count < n) {
        while (pos < text.size() && is_space(text[pos]))
            pos++;
        if (pos == text.size())
            break;
        const size_t end = number_end(text, pos);
        const std::string word = text.substr(pos, end - pos);
        if (!decimal_word(word)) {
            *bad = static_cast<long long>(pos);
            break;
        }
        x[static_cast<size_t>((*count)++)] = strtod(word.c_str(), nullptr);
        pos = end;
    }
    return x;
}

// The block reader's samples, count and stop on the same text.
std::vector<double> block_read(const std::string &path, int32_t n, int32_t *count,
                               sample_stop *stop)
{
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    FILE *f = fopen(path.c_str(), "r");
    *count = f != nullptr ? read_samples(f, n, x.data(), stop) : -1;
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

// Each text read by the block reader gives what strtod gives word by word,
// value for value, up to the same first word refused, whose place and text
// it reports.
TEST(ReadSamples, EveryWordScansWhole)
{
    const std::string long_digits = "0." + std::string(800, '3') + "1";
    const struct {
        std::string text;
        int32_t count; // numbers read before the stop
    } cases[] = {
        {"1 2 3 4 5", 5},
        // Columns padded with blanks, as traces are written.
        {"            -27             22\n             -1          +3.5e1", 4},
        {"  \t\n\r\v\f-1.5e-3\n2.25E+02\r\n3.", 3},
        {"-0 0 -0.0 .5 -.5 00012 1e5 1E-5", 8},
        // At the edges of exact digits and exact powers of ten.
        {"9007199254740993 9007199254740992 1e22 1e23 1.5e-21 123e-25 -0e5 7", 8},
        {"0.1234567890123456789 12345678901234567890123 1e-22 8.5e-23 1", 5},
        // Signs, nan and inf; hexadecimal is no decimal number.
        {"+1 +2.5 3", 3},
        {"nan 1 -inf inf INFINITY 2", 6},
        {"4 0x1p3 0X1.8P1", 1},
        // Full columns: a number ends where the next begins with its sign.
        {"1.00000000E+00-2.27070000E+04-1.5e-3+7 -12345-12345", 6},
        {"1.0E+00-2.2x04 3", 1},
        {"5--3 2", 1},
        {"1e400 -1e400 1e-400 4.9e-324 2.2250738585072011e-308 5", 6},
        // A word that does not scan whole stops the reading at its start.
        {"1.5abc 2", 0},
        {"1 12O 3", 1},
        {"1,5 2", 0},
        {"1e 2", 0},
        {"1e+ 2", 0},
        {"1ex 2", 0},
        {"-x 2", 0},
        {"+-5 2", 0},
        {"2 3 x 4", 2},
        {"4 abc", 1},
        {"\xef\xbb\xbf" "1 2", 0},
        {long_digits + " 7", 2},
        {std::string("1 2\0 3 4", 8), 1},
        // Fewer numbers than asked, and nothing at all.
        {"1 2", 2},
        {"", 0},
        {"   \n", 0},
    };
    TempDir dir;
    const std::string path = dir.file("samples.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(write_file(path, c.text));
        int32_t count = 0, expected = 0;
        long long bad = 0;
        sample_stop stop;
        const std::vector<double> got = block_read(path, 8, &count, &stop);
        EXPECT_TRUE(same_bits(got, word_reference(c.text, 8, &expected, &bad)));
        EXPECT_EQ(count, expected);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(stop.offset, bad);
        if (bad >= 0) {
            const size_t end = number_end(c.text, static_cast<size_t>(bad));
            EXPECT_EQ(stop.word, c.text.substr(static_cast<size_t>(bad), end - static_cast<size_t>(bad)));
        } else {
            EXPECT_EQ(stop.word, "");
        }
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
    long long bad = 0;
    sample_stop stop;
    const std::vector<double> got = block_read(path, words + 3, &count, &stop);
    EXPECT_EQ(count, words);
    EXPECT_TRUE(same_bits(got, word_reference(text, words + 3, &expected, &bad)));
    EXPECT_EQ(expected, words);
    EXPECT_EQ(stop.word, "");
    EXPECT_EQ(got[static_cast<size_t>(words - 1)], -2.0);
}

// Numbers in full "%15.8E" columns, every negative one touching the one
// before, across the reader's block boundaries: each value as written.
TEST(ReadSamples, TouchingColumnsAcrossBlocks)
{
    std::string text;
    std::vector<double> want;
    char buf[32];
    for (int i = 0; text.size() < 300000; i++) {
        const double v = (i % 3 == 0 ? 1.0 : -1.0) * (i * 0.37 + 0.001);
        snprintf(buf, sizeof buf, "%15.8E", v);
        want.push_back(strtod(buf, nullptr));
        text += buf;
        if (i % 5 == 4)
            text += "\n";
    }
    TempDir dir;
    const std::string path = dir.file("samples.txt");
    ASSERT_TRUE(write_file(path, text));
    const int32_t n = static_cast<int32_t>(want.size());
    int32_t count = 0;
    sample_stop stop;
    const std::vector<double> got = block_read(path, n, &count, &stop);
    EXPECT_EQ(count, n);
    EXPECT_TRUE(same_bits(got, want));
    EXPECT_EQ(stop.word, "");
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

// A word refused is placed in the file: after a header, and across the
// reader's block boundary; a word with no end in sight is refused too.
TEST(ReadSamples, PlacesTheWordRefused)
{
    TempDir dir;
    const std::string path = dir.file("samples.txt");
    ASSERT_TRUE(write_file(path, "header 99\n1.25 12O 3\n"));
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    double x[4] = {};
    sample_stop stop;
    EXPECT_EQ(read_samples(f, 4, x, &stop), 1);
    fclose(f);
    EXPECT_EQ(stop.offset, 15);
    EXPECT_EQ(stop.word, "12O");

    std::string text;
    while (text.size() < 65536 - 6)
        text += "1 ";
    const long long at = static_cast<long long>(text.size());
    const int32_t before = static_cast<int32_t>(text.size() / 2);
    text += "123456789x 2\n";
    ASSERT_TRUE(write_file(path, text));
    int32_t count = 0;
    std::vector<double> got = block_read(path, before + 2, &count, &stop);
    EXPECT_EQ(count, before);
    EXPECT_EQ(stop.offset, at);
    EXPECT_EQ(stop.word, "123456789x");

    // A word past the cap, letters or a run of digits (which the fast path
    // would otherwise read on and on), is refused where it starts.
    for (const char c : {'z', '1'}) {
        ASSERT_TRUE(write_file(path, "5 " + std::string(3 << 20, c) + " 6\n"));
        got = block_read(path, 3, &count, &stop);
        EXPECT_EQ(count, 1) << c;
        EXPECT_EQ(stop.offset, 2) << c;
        EXPECT_EQ(stop.word, std::string(40, c));
        EXPECT_TRUE(stop.too_long) << c;
    }
    // The long word is not held whole: reading stops soon after the cap,
    // not at the end of 8 MB of digits.
    ASSERT_TRUE(write_file(path, "5 " + std::string(8 << 20, '1') + " 6\n"));
    FILE *digits = fopen(path.c_str(), "r");
    ASSERT_NE(digits, nullptr);
    double y[3] = {};
    EXPECT_EQ(read_samples(digits, 3, y, &stop), 1);
    EXPECT_TRUE(stop.too_long);
    EXPECT_LT(ftell(digits), 3L << 20);
    fclose(digits);
    // Below the cap a long run of digits is still one number.
    ASSERT_TRUE(write_file(path, "5 " + std::string(SAMPLE_WORD_CAP - 1, '1') + " 6\n"));
    got = block_read(path, 3, &count, &stop);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(stop.too_long);
}
