/*
 * Checks the formatter against the C library byte for byte. by_printf formats through vsnprintf
 * and ours through format_appendv, and each test compares the two. The cases cover number
 * conversions over about thirty thousand doubles, integers, strings and chars with assorted flags,
 * whole lines mixing native and fallback directives, and format_file writing a file.
 */
#include "korma_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "test_temp_dir.h"

namespace {

std::string by_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string by_printf(const char *format, ...)
{
    // 4096 bytes cover every output the tests ask for; the longest, %.10f of the largest double,
    // is about 320 bytes.
    char text[4096];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return text;
}

std::string ours(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string ours(const char *format, ...)
{
    std::string out;
    va_list ap;
    va_start(ap, format);
    format_appendv(&out, format, ap);
    va_end(ap);
    return out;
}

// Doubles of every kind: ties of every precision, short decimals, values
// next to a power of ten, widened floats, random bit patterns, and the
// special ones.
std::vector<double> test_values()
{
    // There are 27 fixed values: exact ties such as 0.125, decimals such as 2.675 that sit just
    // off a tie in binary, extremes, the smallest subnormal 5e-324, the infinities and nan.
    std::vector<double> x = {0.0,   -0.0,   0.5,     1.5,     2.5,    0.125,   0.375, -0.001,
                             0.05,  0.15,   0.25,    9.95,    9.9999995, 99.95, 999.95, 1e-30,
                             1e30,  1e-300, 1e300,   5e-324,  123456.5, 1234567.5, -2.675,
                             HUGE_VAL, -HUGE_VAL, std::nan(""), std::numeric_limits<double>::max()};
    // A fixed seed makes the 30000 generated values the same on every run.
    std::mt19937_64 gen(20110615);
    std::uniform_int_distribution<int> exponent(-35, 35), shift(-20, 20);
    std::uniform_int_distribution<long long> five(0, 99999), seven(0, 9999999), small(0, 4095);
    for (int i = 0; i < 6000; i++) {
        // Decimals ending in 5 (near ties), seven-digit decimals, binary
        // fractions (exact ties), widened floats, any bit pattern.
        const int e = exponent(gen);
        // With five=1234 and e=-3 this builds "12345e-3", which is 12.345, a decimal ending in 5
        // whose rounding rests on its binary error.
        x.push_back(std::stod(std::to_string(five(gen)) + "5e" + std::to_string(e)));
        x.push_back(-std::stod(std::to_string(seven(gen)) + "e" + std::to_string(e)));
        // small × 2^shift is an exact binary fraction: for example 3 × 2^-3 = 0.375, an exact tie
        // at two decimals.
        x.push_back(std::ldexp(static_cast<double>(small(gen)), shift(gen)));
        const uint64_t bits = gen();
        float f;
        // The low 32 bits taken as a float and widened give floats of every range, including nan,
        // inf and subnormals.
        const uint32_t low = static_cast<uint32_t>(bits);
        memcpy(&f, &low, sizeof f);
        x.push_back(f);
        double d;
        // The whole 64 bits taken as a double reach any exponent.
        memcpy(&d, &bits, sizeof d);
        x.push_back(d);
    }
    return x;
}

} // namespace

// Every number conversion of the tables and logs, and neighbours of them,
// byte for byte as printf.
TEST(KormaFormat, NumbersAsPrintf)
{
    const char *specs[] = {"%f",     "%lf",    "%E",     "%e",     "%1.1E",  "%1.2E",
                           "%1.4E",  "%1.1e",  "%5.2f",  "%03.1f", "%05.1f", "%4.2f",
                           "%4.1f",  "%5.1f",  "%2.1f",  "%3.1f",  "%+8.4lf", "%+9.4lf",
                           "%+06.1lf", "%5.3lf", "%-8.2f", "% .3f", "%3.0f",  "%.0f",
                           "%.9f",   "%.8E",   "%12.4e", "%-12.4E", "%+E",   "%010.3E",
                           "%.10f",  "%.9E",   "%15E"};
    const std::vector<double> values = test_values();
    for (const char *spec : specs)
        for (double v : values)
            ASSERT_EQ(ours(spec, v), by_printf(spec, v)) << spec << " " << v;
}

TEST(KormaFormat, IntegersTextAndWholeLines)
{
    const int ints[] = {0, 1, -1, 7, 42, -42, 999, 1000, -12345, 99999, INT_MAX, INT_MIN};
    for (int v : ints) {
        for (const char *spec : {"%d", "%3d", "%02d", "%03d", "%+04d", "%-5d", "% d", "%i",
                                 "%.3d", "%-+6d", "%08d"})
            ASSERT_EQ(ours(spec, v), by_printf(spec, v)) << spec << " " << v;
        // %lld of v*100000 goes beyond int: INT_MIN gives -214748364800000.
        ASSERT_EQ(ours("%05ld", static_cast<long>(v)), by_printf("%05ld", static_cast<long>(v)));
        ASSERT_EQ(ours("%lld", static_cast<long long>(v) * 100000),
                  by_printf("%lld", static_cast<long long>(v) * 100000));
    }
    // %.2s and %05s take the snprintf path; %5s and %-5s are padded natively.
    for (const char *text : {"", "KONO", "LONGSTATION"})
        for (const char *spec : {"%s", "%5s", "%-5s", "%.2s", "%05s"})
            ASSERT_EQ(ours(spec, text), by_printf(spec, text)) << spec << " " << text;
    for (const char *spec : {"%c", "%3c", "%-3c"})
        ASSERT_EQ(ours(spec, 'Z'), by_printf(spec, 'Z'));
    // Lines as the tables and logs write them; forms left to printf.
    const char *row = "%5.2f\t%5.2f\t#\t%03.1f\t%03.1f\t%05.1f\t%4.2f\t%1.1E\t%1.1E\t%1.2E\t%s\t"
                      "%1.4E\t%1.4E\n";
    EXPECT_EQ(ours(row, 16.667, 6.81, 60.0, 95.5, 7.25, 6.77, 6.3e19, 12.5, 3.25e-3, "KONO",
                   -1.5e-4, 0.75),
              by_printf(row, 16.667, 6.81, 60.0, 95.5, 7.25, 6.77, 6.3e19, 12.5, 3.25e-3, "KONO",
                        -1.5e-4, 0.75));
    EXPECT_EQ(ours("la1:%3d lo1:%3d dbloc:%2.1f i:%d %% \n", 3, -4, 2.25, 17),
              by_printf("la1:%3d lo1:%3d dbloc:%2.1f i:%d %% \n", 3, -4, 2.25, 17));
    // %g, %x and %u are not read natively, so the whole line goes to vsnprintf, %5.2f included.
    EXPECT_EQ(ours("%g %x %5.2f %u", 0.1, 255u, 1.005, 7u),
              by_printf("%g %x %5.2f %u", 0.1, 255u, 1.005, 7u));
    // '*' widths also send the whole line to vsnprintf.
    EXPECT_EQ(ours("%*d|%-*.*f", 6, 42, 9, 2, 3.14159),
              by_printf("%*d|%-*.*f", 6, 42, 9, 2, 3.14159));
    const std::string wide(300, 'w');
    // A 300-character string and %e of 1e300 are both read natively.
    EXPECT_EQ(ours("%s %e", wide.c_str(), 1e300), by_printf("%s %e", wide.c_str(), 1e300));
}

TEST(KormaFormat, FileAndStdout)
{
    TempDir dir;
    const std::string path = dir.file("out.txt");
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    format_file(f, "%s %05.1f %d\n", "KONO", 7.25, 3);
    format_file(f, "%E\n", 1e-5);
    fclose(f);
    // 7.25 is an exact binary tie, and %05.1f gives 007.2, as printf rounds it.
    EXPECT_EQ(read_file(path), "KONO 007.2 3\n1.000000E-05\n");
}
