#include <gtest/gtest.h>

#include <cmath>

#include "libQLN.h"

namespace {

// Reference time, B, and the first sample's epoch seconds and date, worked
// by hand (epochs checked against Python's calendar.timegm).
struct StartCase {
    int year, jday, hour, minute, second, msec;
    double b;
    double epoch;
    int y, month, mday, yday, h, mi, s, ms;
};
const StartCase start_cases[] = {
    // The example's records, referenced 600 s before their first sample.
    {2011, 166, 9, 21, 30, 0, 600.0, 1308130290.0, 2011, 6, 15, 166, 9, 31, 30, 0},
    // Over the end of a leap year.
    {2004, 366, 23, 55, 0, 0, 600.0, 1104537900.0, 2005, 1, 1, 1, 0, 5, 0, 0},
    // Back over the start of a year.
    {2000, 1, 0, 0, 10, 0, -20.0, 946684790.0, 1999, 12, 31, 365, 23, 59, 50, 0},
    // Back over a day, milliseconds included: 29 February 00:00:00.250 - 0.5 s.
    {2000, 60, 0, 0, 0, 250, -0.5, 951782399.75, 2000, 2, 28, 59, 23, 59, 59, 750},
    // B undefined counts as 0.
    {2011, 166, 9, 31, 30, 500, -12345.0, 1308130290.5, 2011, 6, 15, 166, 9, 31, 30, 500},
    // B 0: the reference fields as they stand.
    {2011, 166, 9, 31, 30, 1, 0.0, 1308130290.001, 2011, 6, 15, 166, 9, 31, 30, 1},
};

TEST(SacStart, ReferenceTimePlusB)
{
    for (const StartCase &c : start_cases) {
        SCOPED_TRACE(c.epoch);
        EXPECT_NEAR(sac_start_time(c.year, c.jday, c.hour, c.minute, c.second, c.msec, c.b),
                    c.epoch, 1e-6);
        date70 d;
        ASSERT_TRUE(sac_start_date(c.year, c.jday, c.hour, c.minute, c.second, c.msec, c.b, &d));
        EXPECT_EQ(d.year, c.y);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.mday, c.mday);
        EXPECT_EQ(d.yday, c.yday);
        EXPECT_EQ(d.hour, c.h);
        EXPECT_EQ(d.minute, c.mi);
        EXPECT_EQ(d.second, c.s);
        EXPECT_EQ(d.msec, c.ms);
    }
}

TEST(SacStart, BZeroOrUndefinedGivesTheReferenceTimeExactly)
{
    const double ref = date2sec70(2011, 6, 15, 9, 31, 30 + 123 / 1000.0);
    EXPECT_EQ(sac_start_time(2011, 166, 9, 31, 30, 123, 0.0), ref);
    EXPECT_EQ(sac_start_time(2011, 166, 9, 31, 30, 123, -12345.0), ref);
    EXPECT_EQ(sac_begin_offset(-12345.0), 0.0);
    EXPECT_EQ(sac_begin_offset(-12345.5), -12345.5);
}

TEST(SacStart, DateBefore1970AndOutsideTheYears)
{
    date70 d;
    // 1964 is a leap year: its last day is day 366.
    ASSERT_TRUE(sac_start_date(1965, 1, 0, 0, 0, 0, -1.0, &d));
    EXPECT_EQ(d.year, 1964);
    EXPECT_EQ(d.yday, 366);
    EXPECT_EQ(d.hour * 10000 + d.minute * 100 + d.second, 235959);
    // B rounded to the nearest millisecond.
    ASSERT_TRUE(sac_start_date(2011, 166, 9, 31, 30, 0, 0.1f, &d));
    EXPECT_EQ(d.msec, 100);
    EXPECT_FALSE(sac_start_date(9999, 365, 23, 59, 59, 0, 1.0, &d));
    EXPECT_EQ(d.year, 0);
}

TEST(SacStart, UnusableB)
{
    EXPECT_EQ(sac_begin_problem(600.0), nullptr);
    EXPECT_EQ(sac_begin_problem(-12345.0), nullptr);
    EXPECT_EQ(sac_begin_problem(-1.0e9), nullptr);
    date70 d;
    for (double b : {double(NAN), double(INFINITY), 2.0e9, -1.0e10}) {
        SCOPED_TRACE(b);
        EXPECT_NE(sac_begin_problem(b), nullptr);
        EXPECT_FALSE(sac_start_date(2011, 166, 9, 31, 30, 0, b, &d));
    }
    EXPECT_STREQ(sac_begin_problem(NAN), "B is not a finite number");
}

} // namespace
