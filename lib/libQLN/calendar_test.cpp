#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "libQLN.h"

namespace {

// Epoch seconds from Python's calendar.timegm, an independent reference.
struct TimegmCase {
    int y, mo, d, h, mi, s;
    double epoch;
};
const TimegmCase timegm_cases[] = {
    {1970, 1, 1, 0, 0, 0, 0.0},
    {1970, 1, 2, 1, 1, 1, 90061.0},
    {1972, 6, 30, 12, 0, 0, 78753600.0},
    {1999, 12, 31, 23, 59, 59, 946684799.0},
    {2000, 2, 10, 0, 0, 0, 950140800.0},
    {2000, 2, 28, 0, 0, 0, 951696000.0},
    {2000, 2, 29, 0, 0, 0, 951782400.0},
    {2000, 3, 1, 0, 0, 0, 951868800.0},
    {2000, 2, 29, 12, 0, 1, 951825601.0},
    {2016, 12, 31, 23, 59, 59, 1483228799.0},
    {2024, 2, 29, 6, 30, 15, 1709188215.0},
    {2038, 1, 19, 3, 14, 7, 2147483647.0},
    {2100, 3, 1, 0, 0, 0, 4107542400.0},
    {2400, 2, 29, 0, 0, 0, 13574563200.0},
};

TEST(Calendar, Date2Sec70MatchesTimegm)
{
    for (const TimegmCase &c : timegm_cases) {
        SCOPED_TRACE(c.epoch);
        EXPECT_EQ(date2sec70(c.y, c.mo, c.d, c.h, c.mi, c.s), c.epoch);
        const date70 d = sec70_2date(c.epoch);
        EXPECT_EQ(d.year, c.y);
        EXPECT_EQ(d.month, c.mo);
        EXPECT_EQ(d.mday, c.d);
        EXPECT_EQ(d.hour, c.h);
        EXPECT_EQ(d.minute, c.mi);
        EXPECT_EQ(d.second, c.s);
        EXPECT_EQ(d.msec, 0);
        EXPECT_EQ(d.yday, julian_day(c.d, c.mo, c.y));
    }
}

TEST(Calendar, FractionOfSecondsCarries)
{
    EXPECT_EQ(date2sec70(1970, 1, 2, 1, 1, 1.5), 90061.5);
    EXPECT_EQ(date2sec70(2000, 2, 29, 12, 0, 1.5), 951825601.5);

    const date70 d = sec70_2date(951782400.0 + 0.25);
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.mday, 29);
    EXPECT_EQ(d.yday, 60);
    EXPECT_EQ(d.msec, 250);
    EXPECT_EQ(d.fsec, 0.25);

    const date70 z = sec70_2date(0.0);
    EXPECT_EQ(z.year, 1970);
    EXPECT_EQ(z.month, 1);
    EXPECT_EQ(z.mday, 1);
    EXPECT_EQ(z.yday, 1);
    EXPECT_EQ(z.hour + z.minute + z.second + z.msec, 0);
}

TEST(Calendar, TimesThatCannotBeBrokenDownGiveZeroDate)
{
    for (double t : {double(NAN), double(INFINITY), -double(INFINITY), 1.0e300}) {
        const date70 d = sec70_2date(t);
        EXPECT_EQ(d.year, 0);
        EXPECT_EQ(d.month, 0);
        EXPECT_EQ(d.fsec, 0.0);
    }
}

// Every day of a few years, through all four routines: the epoch seconds of
// consecutive days differ by exactly one day, the system's gmtime_r gives the
// date back, and day-of-year and month/day convert both ways.
TEST(Calendar, EveryDayRoundTrips)
{
    for (int year : {1970, 1999, 2000, 2001, 2023, 2024, 2100}) {
        SCOPED_TRACE(year);
        double previous = date2sec70(year, 1, 1, 0, 0, 0.0) - 86400.0;
        const int16_t ndays = (year % 4 == 0 && year != 2100) ? 366 : 365;
        for (int16_t yday = 1; yday <= ndays; yday++) {
            int16_t month = 0, day = 0;
            inv_julian(static_cast<int16_t>(year), yday, &month, &day);
            ASSERT_GE(month, 1);
            ASSERT_LE(month, 12);
            ASSERT_EQ(julian_day(day, month, year), yday);
            const double t = date2sec70(year, month, day, 0, 0, 0.0);
            ASSERT_EQ(t - previous, 86400.0) << month << "/" << day;
            previous = t;
            const date70 d = sec70_2date(t + 43200.5);
            ASSERT_EQ(d.year, year);
            ASSERT_EQ(d.month, month);
            ASSERT_EQ(d.mday, day);
            ASSERT_EQ(d.yday, yday);
            ASSERT_EQ(d.hour, 12);
            ASSERT_EQ(d.msec, 500);
        }
        // The next year starts one day after the last day.
        EXPECT_EQ(date2sec70(year + 1, 1, 1, 0, 0, 0.0) - previous, 86400.0);
    }
}

TEST(Calendar, InvJulianCases)
{
    struct {
        int16_t year, yday, month, day;
    } cases[] = {
        {2000, 60, 2, 29}, {1900, 60, 3, 1}, {2001, 365, 12, 31},
        {2000, 366, 12, 31}, {2001, 1, 1, 1}, {2001, 31, 1, 31}, {2001, 32, 2, 1},
        // Past the year's end the days run on in December.
        {2001, 366, 12, 32}, {2001, 400, 12, 66}, {2001, 32767, 12, 32767 - 334},
    };
    for (const auto &c : cases) {
        int16_t month = -1, day = -1;
        inv_julian(c.year, c.yday, &month, &day);
        EXPECT_EQ(month, c.month) << c.year << " " << c.yday;
        EXPECT_EQ(day, c.day) << c.year << " " << c.yday;
    }
    // A day of 0 or less (the undefined -12345 of a header) writes nothing.
    for (int16_t yday : {0, -1, -12345}) {
        int16_t month = 7, day = 9;
        inv_julian(2001, yday, &month, &day);
        EXPECT_EQ(month, 7);
        EXPECT_EQ(day, 9);
    }
}

TEST(Calendar, JulianDayCases)
{
    EXPECT_EQ(julian_day(1, 3, 2000), 61);
    EXPECT_EQ(julian_day(1, 3, 1999), 60);
    EXPECT_EQ(julian_day(1, 3, 1900), 60);
    for (int year : {1900, 1999, 2000, 2038})
        EXPECT_EQ(julian_day(15, 1, year), 15);
    // Months past 12 add the whole year and stop there.
    EXPECT_EQ(julian_day(1, 13, 2001), 366);
    EXPECT_EQ(julian_day(1, 99, 2001), 366);
    EXPECT_EQ(julian_day(5, 0, 2001), 5);
}

TEST(Calendar, Date2Sec70LeapDayOnlyFromMarch)
{
    // 1 March lies two days after 28 February in a leap year, one otherwise.
    EXPECT_EQ(date2sec70(2000, 3, 1, 0, 0, 0) - date2sec70(2000, 2, 28, 0, 0, 0), 2 * 86400.0);
    EXPECT_EQ(date2sec70(1999, 3, 1, 0, 0, 0) - date2sec70(1999, 2, 28, 0, 0, 0), 86400.0);
    // Years before 1970 count no whole years.
    EXPECT_EQ(date2sec70(1969, 1, 2, 0, 0, 0), 86400.0);
    // Months past 12 add the whole year and stop there.
    EXPECT_EQ(date2sec70(2001, 14, 1, 0, 0, 0), date2sec70(2001, 13, 1, 0, 0, 0));
}

TEST(Calendar, Fract)
{
    EXPECT_EQ(fract(2.25), 0.25);
    EXPECT_EQ(fract(-2.25), 0.75);
    EXPECT_EQ(fract(3.0), 0.0);
}

} // namespace
