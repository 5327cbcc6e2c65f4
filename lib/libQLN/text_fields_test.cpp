#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "text_fields.h"

namespace {

// Xorshift: the same long run of 64-bit patterns on every machine.
struct Xorshift {
    uint64_t s;
    uint64_t operator()()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// The fast "%15E" agrees with printf's byte for byte: edge values and a
// million doubles of every exponent drawn from their bit patterns.
TEST(FormatE15, SameBytesAsPrintf)
{
    std::vector<double> x = {0.0, -0.0, 1.0, -1.0, 9.9999995e-5, 9.99999949e-5, 0.5, 1e300,
                             -1e-300, 5e-324, std::numeric_limits<double>::max(), 123456.5,
                             1.0000005, 2.5e-7, HUGE_VAL, -HUGE_VAL, std::nan("")};
    Xorshift next{88172645463325252ull};
    for (int i = 0; i < 200000; i++) {
        const uint64_t bits = next();
        double d;
        memcpy(&d, &bits, sizeof d);
        x.push_back(d);
    }
    for (double v : x)
        for (int width : {15, 0}) {
            char want[64], got[64];
            snprintf(want, sizeof want, "%*E", width, v);
            const int n = format_E(got, v, width);
            ASSERT_STREQ(got, want) << v;
            ASSERT_EQ(n, static_cast<int>(strlen(want)));
        }
}

// Values whose shortest digits sit on or next to a 7-digit rounding
// boundary (8 digits ending in 5, exact binary ties such as 1234567.5,
// carries into the next power of ten), short decimals as data files hold
// them, and float samples widened to double: byte for byte as printf.
TEST(FormatE15, RoundingBoundariesAsPrintf)
{
    std::vector<double> x = {1234567.5, 1234568.5, 0.5, 2.5, 9999999.5, 9.9999995,
                             9.99999951, 9.99999949, 0.12345675, 1.0000005e-300,
                             9.9999995e+307, 2.2250738585072014e-308, 4.9406564584124654e-324};
    Xorshift next{0x9E3779B97F4A7C15ull};
    char text[64];
    for (int i = 0; i < 100000; i++) {
        // Half of them in the magnitudes of traces and spectra.
        const int e = i % 2 != 0 ? static_cast<int>(next() % 600) - 300
                                 : static_cast<int>(next() % 70) - 30;
        // 8 digits ending in 5; 7 digits; 12 digits; 17 digits.
        snprintf(text, sizeof text, "%07llu5e%d",
                 static_cast<unsigned long long>(next() % 10000000), e);
        x.push_back(strtod(text, nullptr));
        snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(next() % 10000000), e);
        x.push_back(strtod(text, nullptr));
        snprintf(text, sizeof text, "%llue%d",
                 static_cast<unsigned long long>(next() % 1000000000000ull), e);
        x.push_back(strtod(text, nullptr));
        snprintf(text, sizeof text, "%llue%d",
                 static_cast<unsigned long long>(next() % 100000000000000000ull), e);
        x.push_back(strtod(text, nullptr));
        uint32_t bits = static_cast<uint32_t>(next());
        float f;
        memcpy(&f, &bits, sizeof f);
        x.push_back(f);
        x.push_back(-static_cast<double>(static_cast<int64_t>(next() % 2000000)) / 2.0);
    }
    for (double v : x) {
        char want[64], got[64];
        snprintf(want, sizeof want, "%15E", v);
        const int n = format_E(got, v, 15);
        ASSERT_STREQ(got, want) << v;
        ASSERT_EQ(n, static_cast<int>(strlen(want)));
    }
}

// The fast "%f" forms agree with printf's byte for byte: ties and
// near-ties at each precision (x.xx5 and exact binary halves), magnitudes
// of coordinates and distances, far ones, signed zeros, nan and inf, and
// a buffer too small for the number.
TEST(FormatF, SameBytesAsPrintf)
{
    std::vector<double> x = {0.0, -0.0, 0.005, 0.015, 0.125, -0.125, 2.5, 0.05, 0.45, 99.995,
                             -5.3, -12.5, 720.0, -720.0, 179.99999999, 1e300, -1e-300,
                             5e-324, std::numeric_limits<double>::max(), HUGE_VAL, -HUGE_VAL,
                             std::nan("")};
    Xorshift next{0x2545F4914F6CDD1Dull};
    char text[64];
    for (int i = 0; i < 10000; i++) {
        snprintf(text, sizeof text, "%s%llu.%03llu5", next() % 2 ? "-" : "",
                 static_cast<unsigned long long>(next() % 100000),
                 static_cast<unsigned long long>(next() % 1000));
        x.push_back(strtod(text, nullptr));
        x.push_back((static_cast<double>(next() % 2000000) - 1e6) / 1024.0);
        x.push_back(static_cast<double>(next() % 100000000) * 1e-6 - 50.0);
        double d;
        const uint64_t bits = next();
        memcpy(&d, &bits, sizeof d);
        x.push_back(d);
    }
    const struct {
        const char *format;
        int width, prec;
        bool plus, zero;
    } forms[] = {{"%6.2f", 6, 2, false, false}, {"%7.1f", 7, 1, false, false},
                 {"%5.1f", 5, 1, false, false}, {"%+06.2f", 6, 2, true, true},
                 {"%+07.2f", 7, 2, true, true}, {"%0.3f", 0, 3, false, false},
                 {"%+12.9f", 12, 9, true, false}, {"%010.0f", 10, 0, false, true}};
    for (const auto &f : forms)
        for (double v : x)
            for (size_t size : {size_t(400), size_t(6)}) {
                char want[400], got[400];
                const int want_n = snprintf(want, size, f.format, v);
                const int n = format_f(got, size, v, f.width, f.prec, f.plus, f.zero);
                ASSERT_STREQ(got, want) << f.format << " " << v;
                ASSERT_EQ(n, want_n) << f.format << " " << v;
            }
}

// Fields at a column: a line too short for the column is a missing field;
// "year,day" stores what "%d,%d" would.
TEST(TextAtColumn, MissingFieldsAndYearDay)
{
    const std::string line = "B052F22     Start date:  1989,241,00:00:00";
    EXPECT_STREQ(text_at_column(line, 24), " 1989,241,00:00:00");
    EXPECT_EQ(text_at_column(line, line.size()), nullptr);
    EXPECT_EQ(text_at_column("", 0), nullptr);

    const struct {
        const char *text;
        int stored;
        int32_t year, day;
    } cases[] = {
        {" 1989,241,00:00:00", 2, 1989, 241},
        {"2005,001", 2, 2005, 1},
        {"1989 ,241", 1, 1989, -7},
        {"1989,", 1, 1989, -7},
        {"1989, 12", 2, 1989, 12},
        {"x1989,241", 0, -7, -7},
        {"99999999999,1", 0, -7, -7},
        {nullptr, 0, -7, -7},
    };
    for (const auto &c : cases) {
        int32_t year = -7, day = -7;
        EXPECT_EQ(scan_year_day(c.text, &year, &day), c.stored) << (c.text ? c.text : "null");
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(day, c.day);
    }
}

} // namespace

TEST(WholeDouble, OnlyADecimalNumberAndBlanksScan)
{
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"15", true, 15.0},      {" -2.5e1 \r\n", true, -25.0}, {"fifteen", false, 0},
        {"1S0", false, 0},       {"", false, 0},                {"  ", false, 0},
        {"12O", false, 0},       {"nan", false, 0},             {"inf", false, 0},
        {"1e999", false, 0},     {"3 4", false, 0},             {"0x10", false, 0},
        {"+.5", true, 0.5},      {"7.", true, 7.0},             {"1-2", false, 0},
        {"1e", false, 0},        {".", false, 0},               {"-", false, 0},
        // An underflow reads as its nearest value, as strtod rounds it.
        {"1e-310", true, 1e-310}, {"-1e-400", true, -0.0},      {"4.9e-324", true, 4.9e-324},
    };
    for (const auto &c : cases) {
        double v = -1.0;
        EXPECT_EQ(whole_double(c.text, &v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -1.0) << c.text;
        double w = -1.0;
        EXPECT_EQ(whole_double(std::string(c.text), &w), c.ok) << c.text;
        EXPECT_EQ(memcmp(&v, &w, sizeof v), 0) << c.text;
    }
    double neg = 1.0;
    ASSERT_TRUE(whole_double("-1e-400", &neg));
    EXPECT_TRUE(std::signbit(neg));
    // A std::string is read whole: a NUL byte is no end.
    double v = -1.0;
    int32_t n = -1;
    EXPECT_FALSE(whole_double(std::string("8000\0x", 6), &v));
    EXPECT_FALSE(whole_int32(std::string("8000\0", 5), &n));
    EXPECT_EQ(v, -1.0);
    EXPECT_EQ(n, -1);
}

// The words of a line: at white space only, or, where numbers stand in
// full columns, also where the next number begins with its sign (never the
// sign of an exponent).
TEST(NextWord, BlanksAndNumberColumns)
{
    const struct {
        std::string text;
        std::vector<std::string> blanks, columns;
    } cases[] = {
        {"1.00000000E+00-2.27070000E+04", {"1.00000000E+00-2.27070000E+04"},
         {"1.00000000E+00", "-2.27070000E+04"}},
        {" -12345-12345\t5-3+4 ", {"-12345-12345", "5-3+4"}, {"-12345", "-12345", "5", "-3", "+4"}},
        {"1e-5 2E+3 -1.5e-05-2", {"1e-5", "2E+3", "-1.5e-05-2"}, {"1e-5", "2E+3", "-1.5e-05", "-2"}},
        {"a-b --5", {"a-b", "--5"}, {"a-b", "-", "-5"}},
        // A sign after a letter stays in its word, after nan or inf it
        // begins the next number.
        {"1.0D+00-2.0E+00 12O-5", {"1.0D+00-2.0E+00", "12O-5"}, {"1.0D+00", "-2.0E+00", "12O-5"}},
        {"INF-2.5 nan+1 infinity-3", {"INF-2.5", "nan+1", "infinity-3"},
         {"INF", "-2.5", "nan", "+1", "infinity", "-3"}},
        {"\r\n\v\f", {}, {}},
        {std::string("1\0-2 x", 6), {std::string("1\0-2", 4), "x"},
         {std::string("1\0", 2), "-2", "x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(printable_text(c.text.data(), c.text.size()));
        EXPECT_EQ(text_words(c.text), c.blanks);
        EXPECT_EQ(text_words(c.text, word_rule::number_columns), c.columns);
    }
}

// A word reads as strtod and strtof read it (bit for bit, the fast paths
// included) when it is a decimal number; nan, inf and what overflows are
// not finite; hexadecimal and every partial form are no numbers.
TEST(WordNumber, DecimalAsStrtodReadsIt)
{
    std::vector<std::string> words = {
        "0",         "-0",         "+1",        ".5",       "-.5",        "7.",     "00012",
        "1e5",       "1E-5",       "-2.27070000E+04",       "9007199254740993", "1e22", "1e23",
        "16777217",  "3.4028235e38", "1.17549435e-38", "1e-45", "1e-50",   "1e-310", "4.9e-324",
        "0.1234567890123456789", "123456789012345678901234", "8.5e-23", "1e10", "1e11",
        std::string("0.") + std::string(400, '3') + "1"};
    Xorshift next{0x1234567887654321ull};
    char text[64];
    for (int i = 0; i < 20000; i++) {
        const int e = static_cast<int>(next() % 90) - 45;
        snprintf(text, sizeof text, "%s%llu.%llue%d", next() % 2 ? "-" : "",
                 static_cast<unsigned long long>(next() % 100000000),
                 static_cast<unsigned long long>(next() % 1000), e);
        words.push_back(text);
        snprintf(text, sizeof text, "%.8E", static_cast<double>(next() % 20000000) * 1e-3 - 1e4);
        words.push_back(text);
    }
    for (const std::string &w : words) {
        double d = 0.0;
        const double want_d = strtod(w.c_str(), nullptr);
        float f = 0.0f;
        const float want_f = strtof(w.c_str(), nullptr);
        ASSERT_EQ(word_number(w.data(), w.size(), &d), number_scan::finite) << w;
        ASSERT_EQ(memcmp(&d, &want_d, sizeof d), 0) << w;
        ASSERT_EQ(word_number(w.data(), w.size(), &f),
                  std::isfinite(want_f) ? number_scan::finite : number_scan::not_finite)
            << w;
        ASSERT_EQ(memcmp(&f, &want_f, sizeof f), 0) << w;
    }
    const struct {
        const char *word;
        number_scan scan;
    } others[] = {
        {"nan", number_scan::not_finite},   {"-INF", number_scan::not_finite},
        {"Infinity", number_scan::not_finite}, {"1e400", number_scan::not_finite},
        {"0x10", number_scan::not_number},  {"0x1p3", number_scan::not_number},
        {"nan(1)", number_scan::not_number}, {"infin", number_scan::not_number},
        {"1e", number_scan::not_number},    {"1e+", number_scan::not_number},
        {".", number_scan::not_number},     {"+-5", number_scan::not_number},
        {"1.2.3", number_scan::not_number}, {"12O", number_scan::not_number},
        {"1,5", number_scan::not_number},   {"", number_scan::not_number},
        {" 1", number_scan::not_number},    {"1 ", number_scan::not_number},
    };
    for (const auto &c : others) {
        double d = -7.0;
        EXPECT_EQ(word_number(c.word, strlen(c.word), &d), c.scan) << c.word;
        if (c.scan == number_scan::not_number) {
            EXPECT_EQ(d, -7.0) << c.word;
        }
    }
    float f = 0.0f;
    EXPECT_EQ(word_number("1e39", 4, &f), number_scan::not_finite);
    EXPECT_STREQ(number_fault(number_scan::not_finite), "is not a finite number");
    EXPECT_STREQ(number_fault(number_scan::not_number), "is not a number");
}

// Reads an echo back: "\\0", "\\\\" and "\\xhh" give their byte, anything
// else stands for itself. False for a backslash that starts no escape.
bool unescape(const std::string &shown, std::string *raw)
{
    raw->clear();
    for (size_t i = 0; i < shown.size(); i++) {
        if (shown[i] != '\\') {
            raw->push_back(shown[i]);
            continue;
        }
        if (i + 1 < shown.size() && (shown[i + 1] == '0' || shown[i + 1] == '\\')) {
            raw->push_back(shown[i + 1] == '0' ? '\0' : '\\');
            i++;
            continue;
        }
        if (i + 3 >= shown.size() || shown[i + 1] != 'x')
            return false;
        raw->push_back(static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16)));
        i += 3;
    }
    return true;
}

// Text as it may be echoed: valid UTF-8 passes, and everything else, C0
// and C1 controls, DEL, the invisible U+FEFF and every byte outside a
// valid sequence, is escaped byte by byte, so the echo is valid UTF-8 that
// drives no terminal. A backslash is doubled: every echo reads back to
// the one text it came from.
TEST(PrintableText, ValidUtf8PassesEverythingElseIsEscaped)
{
    const struct {
        std::string raw, shown;
    } cases[] = {
        {std::string("Resp:\0\x1b[2J\tok\x7f\\ ", 16), "Resp:\\0\\x1b[2J\tok\\x7f\\\\ "},
        {"plain text", "plain text"},
        // The four characters \x1b and an ESC; a backslash before a C1
        // byte; a path of backslashes.
        {"a\\x1b b\x1b", "a\\\\x1b b\\x1b"},
        {"\\\x9b", "\\\\\\x9b"},
        {"C:\\data\\", "C:\\\\data\\\\"},
        // Valid sequences of 2, 3 and 4 bytes, the last code point, a
        // no-break space (just after the C1 controls).
        {"S\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xC2\xA0",
         "S\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xC2\xA0"},
        // U+FEFF shows nothing where it stands: inside a number, alone; its
        // neighbours U+FEFE and U+FF00 pass.
        {"12\xEF\xBB\xBF.5 \xEF\xBB\xBF", "12\\xef\\xbb\\xbf.5 \\xef\\xbb\\xbf"},
        {"\xEF\xBB\xBE\xEF\xBC\x80", "\xEF\xBB\xBE\xEF\xBC\x80"},
        // C1 controls: CSI as a character and as a lone byte.
        {"a\xC2\x9B" "2Jb\xC2\x80", "a\\xc2\\x9b2Jb\\xc2\\x80"},
        {"\x9B" "31m", "\\x9b31m"},
        // Latin-1, stray continuations, bytes never in UTF-8.
        {"S\xE3o \x80\xBF \xFE\xFF \xC0\xC1 \xF5", "S\\xe3o \\x80\\xbf \\xfe\\xff \\xc0\\xc1 \\xf5"},
        // Overlong forms, a surrogate, a code point above U+10FFFF.
        {"\xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF", "\\xc0\\xaf \\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},
        {"\xED\xA0\x80 \xF4\x90\x80\x80", "\\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
        // Sequences cut short, by the end of the text or by another byte.
        {"\xE2\x82", "\\xe2\\x82"},
        {"\xF0\x9F\x98" "A\xC3", "\\xf0\\x9f\\x98A\\xc3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(printable_text(c.raw.data(), c.raw.size()), c.shown)
            << printable_text(c.shown.c_str());
        std::string back;
        EXPECT_TRUE(unescape(c.shown, &back) && back == c.raw) << printable_text(c.shown.c_str());
    }
}

// A control character is found wherever it stands, and only a control
// character: Latin-1 letters, other bytes outside UTF-8, a backslash and
// valid UTF-8 text are none.
TEST(ControlCharacter, FoundAndNamedWithItsPlace)
{
    const struct {
        std::string text;
        std::string fault; // "" when there is none
    } cases[] = {
        {"out/r\xe9sultats", ""},
        {"out/r\xc3\xa9sultats \xe2\x82\xac \\x1b \xff\xfe\xa0", ""},
        {"/log\x1b[31m", "holds a control character (\\x1b at byte 5)"},
        {"a\tb", "holds a control character (\\x09 at byte 2)"},
        {"\x7f", "holds a control character (\\x7f at byte 1)"},
        // C1: in UTF-8, and as a Latin-1 byte; a Latin-1 letter before it.
        {"r\xe9s\xc2\x9b", "holds a control character (\\xc2\\x9b at byte 4)"},
        {"r\xe9s\x9b", "holds a control character (\\x9b at byte 4)"},
        {"x\xe2\x82\x85", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(printable_text(c.text.c_str()));
        EXPECT_EQ(control_character_fault(c.text.c_str()), c.fault);
        size_t at = 0, n = 0;
        EXPECT_EQ(find_control_character(c.text.data(), c.text.size(), &at, &n), !c.fault.empty());
    }
    // UTF-8 text whatever it holds; Latin-1, a cut or overlong sequence is none.
    for (const std::string t : {"", "a\\b \xc3\xa9 \xe2\x82\xac \xc2\x9b \x1b"})
        EXPECT_TRUE(is_utf8_text(t.data(), t.size())) << printable_text(t.c_str());
    for (const std::string t : {"r\xe9s", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80"})
        EXPECT_FALSE(is_utf8_text(t.data(), t.size())) << printable_text(t.c_str());
}

// A byte-order mark at the start is skipped; any other start, a mark cut
// short included, reads back whole.
TEST(ByteOrderMark, SkippedOnlyWhenWhole)
{
    const struct {
        std::string text;
        bool skipped;
        std::string rest;
    } cases[] = {
        {"\xEF\xBB\xBFKEY 3\n", true, "KEY 3\n"},
        {"\xEF\xBB\xBF", true, ""},
        {"KEY 3\n", false, "KEY 3\n"},
        {"\xEF\xBBKEY", false, "\xEF\xBBKEY"},
        {"\xEF", false, "\xEF"},
        {"\xEF\xBB\xBE x", false, "\xEF\xBB\xBE x"},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        fwrite(c.text.data(), 1, c.text.size(), f);
        rewind(f);
        EXPECT_EQ(skip_byte_order_mark(f), c.skipped) << c.rest;
        std::string rest;
        for (int ch; (ch = fgetc(f)) != EOF;)
            rest.push_back(static_cast<char>(ch));
        EXPECT_EQ(rest, c.rest);
        fclose(f);
    }
}

TEST(WholeInt32, OnlyAWholeIntegerInRange)
{
    const struct {
        const char *text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"2", true, 2},          {" -7 \r\n", true, -7},  {"+12", true, 12},
        {"2.5", false, 0},       {"3x", false, 0},        {"", false, 0},
        {"  ", false, 0},        {"3 4", false, 0},       {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN}, {"0x10", false, 0},
        {"-", false, 0},         {"99999999999999999999", false, 0}, {"1-2", false, 0},
    };
    for (const auto &c : cases) {
        int32_t v = -1;
        EXPECT_EQ(whole_int32(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -1) << c.text;
    }
}

// A word converts whole or not at all: the position moves past it only
// when it does, so a caller can name the word that failed.
TEST(NextWhole, TakesAWordOnlyWhenItConvertsWhole)
{
    const struct {
        const char *text;
        bool ok;
        double value;
        size_t used;
    } cases[] = {
        {"  1.5 2", true, 1.5, 5},   {"-7\t", true, -7.0, 2},   {"1e3", true, 1000.0, 3},
        {"1.5x 2", false, 0, 0},     {"45,5 7,25", false, 0, 0}, {"nan", false, 0, 0},
        {"   ", false, 0, 0},        {" +3\r\n", true, 3.0, 3}, {"0x10", false, 0, 0},
    };
    for (const auto &c : cases) {
        const char *p = c.text;
        double d = -1.0;
        EXPECT_EQ(next_whole_double(&p, &d), c.ok) << c.text;
        EXPECT_EQ(d, c.ok ? c.value : -1.0) << c.text;
        EXPECT_EQ(static_cast<size_t>(p - c.text), c.used) << c.text;
    }
    // A long word is read whole, never cut to a shorter number.
    const std::string long_word = "1." + std::string(200, '0') + "5";
    const char *p = long_word.c_str();
    double d = 0.0;
    EXPECT_TRUE(next_whole_double(&p, &d));
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(static_cast<size_t>(p - long_word.c_str()), long_word.size());
}

// A field is taken only when its word ends with the number; a count read
// with saturation stays too large rather than wrapping.
TEST(ScanFieldWord, TakesANumberOnlyWhenItsWordEnds)
{
    const struct {
        const char *text;
        text_field_kind kind;
        bool ok;
        double value;
        size_t used;
    } cases[] = {
        {" 2.5 x", FIELD_DOUBLE, true, 2.5, 4},     {"1.5xyz", FIELD_DOUBLE, false, 0, 0},
        {"0,02", FIELD_DOUBLE, false, 0, 0},        {"nan", FIELD_DOUBLE, true, NAN, 3},
        {"2", FIELD_INT32, true, 2, 1},             {"2.5", FIELD_INT32, false, 0, 0},
        {"7\t", FIELD_LEADING_INT32, true, 7, 1},   {"99999999999", FIELD_INT32, false, 0, 0},
        {"99999999999", FIELD_LEADING_INT32, true, INT32_MAX, 11},
        {"3e0", FIELD_FLOAT, true, 3, 3},           {"3f", FIELD_FLOAT, false, 0, 0},
    };
    for (const auto &c : cases) {
        double d = -1.0;
        float f = -1.0f;
        int32_t n = -1;
        void *dst = c.kind == FIELD_DOUBLE ? static_cast<void *>(&d)
                    : c.kind == FIELD_FLOAT ? static_cast<void *>(&f)
                                            : static_cast<void *>(&n);
        const char *p = c.text;
        EXPECT_EQ(scan_field_word(&p, {c.kind, dst, 0}), c.ok) << c.text;
        EXPECT_EQ(static_cast<size_t>(p - c.text), c.used) << c.text;
        const double got = c.kind == FIELD_DOUBLE  ? d
                           : c.kind == FIELD_FLOAT ? static_cast<double>(f)
                                                   : static_cast<double>(n);
        if (!c.ok)
            EXPECT_EQ(got, -1.0) << c.text;
        else if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(got)) << c.text;
        else
            EXPECT_EQ(got, c.value) << c.text;
    }
}

// A number at a fixed column is the whole rest of the line: one word, read
// whole, blanks around it; a line that ends before the column, or holds
// only blanks there, gives none.
TEST(NumberAtColumn, TheRestOfTheLineIsOneNumber)
{
    const auto at5 = [](const std::string &rest) { return "label" + rest; };
    const struct {
        std::string line;
        text_field_kind kind;
        column_number got;
        double value;
    } cases[] = {
        {at5(" 12 "), FIELD_INT32, column_number::read, 12},
        {at5("\t-3\r"), FIELD_INT32, column_number::read, -3},
        {at5(" 2.5"), FIELD_INT32, column_number::not_whole, 0},
        {at5(" 1 2"), FIELD_INT32, column_number::not_whole, 0},
        {at5(" 99999999999"), FIELD_INT32, column_number::not_whole, 0},
        {at5(" 0x10"), FIELD_INT32, column_number::not_whole, 0},
        {at5(" 1.5E+02 "), FIELD_DOUBLE, column_number::read, 150},
        {at5(" 1.5xyz"), FIELD_DOUBLE, column_number::not_whole, 0},
        {at5(" 0,02"), FIELD_DOUBLE, column_number::not_whole, 0},
        {at5(" abc"), FIELD_DOUBLE, column_number::not_whole, 0},
        {at5(" 1e999"), FIELD_DOUBLE, column_number::read, HUGE_VAL},
        {at5(" 3e0"), FIELD_FLOAT, column_number::read, 3},
        {at5("   "), FIELD_DOUBLE, column_number::absent, 0},
        {"labe", FIELD_DOUBLE, column_number::absent, 0},
        {"label", FIELD_DOUBLE, column_number::absent, 0},
    };
    for (const auto &c : cases) {
        double d = -1.0;
        float f = -1.0f;
        int32_t n = -1;
        void *dst = c.kind == FIELD_DOUBLE ? static_cast<void *>(&d)
                    : c.kind == FIELD_FLOAT ? static_cast<void *>(&f)
                                            : static_cast<void *>(&n);
        EXPECT_EQ(number_at_column(c.line, 5, {c.kind, dst, 0}), c.got) << c.line;
        const double value = c.kind == FIELD_DOUBLE  ? d
                             : c.kind == FIELD_FLOAT ? static_cast<double>(f)
                                                     : static_cast<double>(n);
        EXPECT_EQ(value, c.got == column_number::read ? c.value : -1.0) << c.line;
    }
}
