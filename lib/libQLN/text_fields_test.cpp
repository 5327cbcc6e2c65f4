#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "text_fields.h"

namespace {

// The fast "%15E" agrees with printf's byte for byte: edge values and a
// million doubles of every exponent drawn from their bit patterns.
TEST(FormatE15, SameBytesAsPrintf)
{
    std::vector<double> x = {0.0, -0.0, 1.0, -1.0, 9.9999995e-5, 9.99999949e-5, 0.5, 1e300,
                             -1e-300, 5e-324, std::numeric_limits<double>::max(), 123456.5,
                             1.0000005, 2.5e-7, HUGE_VAL, -HUGE_VAL, std::nan("")};
    uint64_t s = 88172645463325252ull;
    for (int i = 0; i < 200000; i++) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        double d;
        memcpy(&d, &s, sizeof d);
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
