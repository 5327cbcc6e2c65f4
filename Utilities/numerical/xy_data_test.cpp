// The two-column file routines: which lines count, what a read stores, and
// what a write refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "exit_output.h"
#include "test_temp_dir.h"
#include "xy_data.h"

namespace {

// One file's text and the points that count. x and y hold, in order, the abscissae and ordinates
// of the leading lines that give two finite numbers, and their common size is the count both
// routines must return.
struct FileCase {
    const char *what;
    std::string text;
    std::vector<double> x, y; // the points that count
};

TEST(XYData, CountAndReadStopAtTheFirstLineWithoutTwoFiniteNumbers)
{
    // 3000 characters, far beyond the 1023-character window, so the rest of that line is skipped
    // and the next line "3 4" still counts.
    const std::string long_tail(3000, 'z');
    // In the cut case the 1018 blanks leave the window five more characters, "1 234", so y is 234
    // and "56" is skipped. In the strtod forms, "1.5.3 +7" gives 1.5 and then .3, and the trailing
    // '\v' counts as white space.
    const FileCase cases[] = {
        {"last line of one number", "1 2\n3 4\n5\n", {1, 3}, {2, 4}},
        {"header line", "X Y\n1 2\n", {}, {}},
        {"empty file", "", {}, {}},
        {"third number ignored", "1 2 3\n4 5\n", {1, 4}, {2, 5}},
        {"blank line ends the data", "1 2\n\n3 4\n", {1}, {2}},
        {"tabs, CRLF, no last line end", "1\t2\r\n-3.5e-1 +4", {1, -0.35}, {2, 4}},
        {"text after the two numbers", "1 2 first\n3 4\n", {1, 3}, {2, 4}},
        {"comma separator", "1,2\n", {}, {}},
        {"nan", "1 2\n3 nan\n5 6\n", {1}, {2}},
        {"inf", "inf 2\n", {}, {}},
        {"overflow", "1 1e999\n", {}, {}},
        {"long line: its first 1023 characters", "1 2 " + long_tail + "\n3 4\n", {1, 3}, {2, 4}},
        {"number cut by the 1023rd character", std::string(1018, ' ') + "1 23456\n3 4\n", {1, 3},
         {234, 4}},
        {"forms strtod reads", "0x10 .5\n1.5.3 +7\n-0 1e+2\v\n", {16, 1.5, -0.0}, {0.5, 0.3, 100}},
        {"exponent mark without digits", "1 2\n1e 2\n", {1}, {2}},
        {"byte-order mark before the first point", "\xEF\xBB\xBF" "1 2\n3 4\n", {1, 3}, {2, 4}},
    };
    TempDir dir;
    const std::string path = dir.file("data.txt");
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_file(path, c.text));
        // count_XY_data must return the expected number and print exactly one line with it.
        const int n = static_cast<int>(c.x.size());
        int count = -1;
        const std::string out = captured([&] { count = count_XY_data(path.c_str()); });
        EXPECT_EQ(count, n);
        EXPECT_EQ(out, std::to_string(n) + " points read in " + path + "\n");

        // Eight slots prefilled with 99 leave room beyond every case, so the read stops at the
        // file's data and not at n. Only the first n slots are compared.
        std::vector<double> x(8, 99.0), y(8, 99.0);
        int got = -1;
        captured([&] { got = read_XY_data(8, path.c_str(), x.data(), y.data()); });
        ASSERT_EQ(got, n);
        EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + n), c.x);
        EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + n), c.y);
    }
}

// memcmp compares the bits, so a sign of zero or a last-bit rounding that differs from strtod
// fails even where == would pass.
TEST(XYData, PointsAreStrtodsBitForBit)
{
    // Numbers of every length and exponent, many beyond what one rounding
    // of their digits can give, across the reader's 64 KB blocks.
    std::mt19937 rng(7);
    // An optional minus a third of the time, then 1 to 24 digits. A point stands before digit
    // `point` unless `point` is 0 or equals the digit count, giving no point. An exponent in
    // -30..30 after e or E follows a third of the time. For example, 3 digits with point 1 give
    // "d.dd".
    auto number = [&] {
        std::string t = (rng() % 3 == 0) ? "-" : "";
        const int digits = 1 + static_cast<int>(rng() % 24);
        const int point = static_cast<int>(rng() % (digits + 1));
        for (int k = 0; k < digits; k++) {
            if (k == point && k > 0)
                t += '.';
            t += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 3 == 0)
            t += (rng() % 2 ? "e" : "E") + std::to_string(static_cast<int>(rng() % 61) - 30);
        return t;
    };
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 6000; i++) {
        // Each line is two numbers separated by a blank or a tab and a blank; about a fifth of the
        // lines end with CRLF.
        lines.push_back(number() + (rng() % 2 ? " " : "\t ") + number());
        text += lines.back() + (rng() % 5 == 0 ? "\r\n" : "\n");
    }
    TempDir dir;
    const std::string path = dir.file("data.txt");
    ASSERT_TRUE(write_file(path, text));
    const int n = static_cast<int>(lines.size());
    std::vector<double> x(n), y(n);
    int got = -1;
    captured([&] { got = read_XY_data(n, path.c_str(), x.data(), y.data()); });
    ASSERT_EQ(got, n);
    for (int i = 0; i < n; i++) {
        char *end = nullptr;
        // The reference pair: strtod on the line, the second number taken from where the first
        // stopped.
        const double rx = strtod(lines[i].c_str(), &end);
        const double ry = strtod(end, nullptr);
        ASSERT_EQ(memcmp(&x[i], &rx, sizeof rx), 0) << lines[i];
        ASSERT_EQ(memcmp(&y[i], &ry, sizeof ry), 0) << lines[i];
    }
}

TEST(XYData, ReadStoresOnlyWhatItCounts)
{
    TempDir dir;
    const std::string path = dir.file("data.txt");
    // A line whose second number fails leaves no half point behind.
    ASSERT_TRUE(write_file(path, "1 2\n3 x\n5 6\n"));
    // The 99s show which slots a read touched.
    double x[3] = {99, 99, 99}, y[3] = {99, 99, 99};
    int got = -1;
    const std::string out = captured([&] { got = read_XY_data(3, path.c_str(), x, y); });
    EXPECT_EQ(got, 1);
    EXPECT_EQ(out, " read data in " + path + "\n1 points read in " + path + "\n");
    // "3" scans but "x" does not: line_point keeps its numbers in locals and stores only after
    // both pass, so slot 1 keeps 99.
    EXPECT_EQ(x[1], 99.0);
    EXPECT_EQ(y[1], 99.0);
    // At most n points are read.
    ASSERT_TRUE(write_file(path, "1 2\n3 4\n5 6\n"));
    // With n of 2 the third line is never read, so x[2] keeps the 99 left by the earlier read.
    captured([&] { got = read_XY_data(2, path.c_str(), x, y); });
    EXPECT_EQ(got, 2);
    EXPECT_EQ(x[2], 99.0);
}

TEST(XYData, WrittenPointsReadBack)
{
    TempDir dir;
    const std::string path = dir.file("out.txt");
    // An older, longer file, to show the write replaces it whole rather than overwriting its
    // start.
    ASSERT_TRUE(write_file(path, "an older and longer content\n\n\n"));
    double x[3] = {0.0, -1.25, 1e6}, y[3] = {1e-7, 2.5e-6, -3.0};
    int written = -1;
    const std::string out = captured([&] { written = write_XY_data(3, path.c_str(), x, y); });
    EXPECT_EQ(written, 3);
    EXPECT_EQ(out, "write_data in " + path + "\n3 points written in " + path + "\n");
    // "%lf" keeps six decimals: 1e-7 prints as 0.000000, 2.5e-6 rounds to 0.000003, and 1e6 prints
    // in full.
    EXPECT_EQ(read_file(path),
              "0.000000\t0.000000\n-1.250000\t0.000003\n1000000.000000\t-3.000000\n");
    int count = -1;
    captured([&] { count = count_XY_data(path.c_str()); });
    EXPECT_EQ(count, 3);
}

TEST(XYDataDeath, UnopenableInputsEndTheRun)
{
    TempDir dir;
    const std::string missing = dir.file("missing.txt");
    EXPECT_EQ(output_of_exit(dir.file("o1"), [&] { count_XY_data(missing.c_str()); }),
              " pb to open " + missing + ": No such file or directory\n");
    double x[1], y[1];
    EXPECT_EQ(output_of_exit(dir.file("o2"), [&] { read_XY_data(1, missing.c_str(), x, y); }),
              " read data in " + missing + "\n pb to open " + missing
                  + ": No such file or directory\n");
    // A FIFO with no writer is refused at once instead of waited on.
    const std::string fifo = dir.file("fifo.txt");
    // A FIFO with no writer: opening it must fail with "not a regular file" instead of blocking.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(output_of_exit(dir.file("o3"), [&] { count_XY_data(fifo.c_str()); }),
              " pb to open " + fifo + ": not a regular file\n");
    // A file that shrank since it was counted.
    const std::string data = dir.file("data.txt");
    ASSERT_TRUE(write_file(data, "1 2\n"));
    // A file with one point while the caller expects 2: read_XY_data's two lines come first, then
    // the message with 1 and 2.
    EXPECT_EQ(output_of_exit(dir.file("o4"), [&] { read_XY_all(2, data.c_str(), x, y); }),
              " read data in " + data + "\n1 points read in " + data + "\n pb: " + data
                  + " changed while read: 1 points instead of 2\n");
}

TEST(XYDataDeath, WriteRefusesRatherThanWriteAmiss)
{
    TempDir dir;
    double x[2] = {0.0, 1.0}, y[2] = {1.0, 2.0};
    // A value that is not finite: nothing is created.
    const std::string out = dir.file("out.txt");
    // The nan in bad[1] makes the message name point 1. Nothing is opened, so the file does not
    // exist afterwards.
    double bad[2] = {1.0, std::nan("")};
    EXPECT_EQ(output_of_exit(dir.file("o1"), [&] { write_XY_data(2, out.c_str(), x, bad); }),
              " point 1 is not finite: nothing written in " + out + "\n");
    EXPECT_FALSE(file_exists(out));
    // A link planted at the output name: the file it points to is kept.
    const std::string victim = dir.file("victim.txt");
    ASSERT_TRUE(write_file(victim, "keep\n"));
    // A symbolic link stands at the output name, so the open is refused and the file it points to
    // keeps "keep\n".
    ASSERT_EQ(symlink(victim.c_str(), out.c_str()), 0);
    EXPECT_EQ(output_of_exit(dir.file("o2"), [&] { write_XY_data(2, out.c_str(), x, y); }),
              "write_data in " + out + "\n pb to open " + out + ": a symbolic link\n");
    EXPECT_EQ(read_file(victim), "keep\n");
}

TEST(XYDataDeath, FailedWriteIsNotReportedAsWritten)
{
    TempDir dir;
    const std::string out = dir.file("big.txt");
    // 2000 lines of "1.000000\t2.000000\n" are 18 bytes each, 36000 in all, far past the 4096-byte
    // limit.
    std::vector<double> x(2000, 1.0), y(2000, 2.0);
    // Files may not grow past 4096 bytes: the messages fit, the data do not.
    const std::string printed = output_of_exit(dir.file("o"), [&] {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large") instead
        // of the signal ending the process, so the failure message is printed.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        write_XY_data(2000, out.c_str(), x.data(), y.data());
    });
    EXPECT_EQ(printed, "write_data in " + out + "\n pb to write " + out + ": File too large\n");
}

} // namespace
