#include "calendar.h"

#include <cmath>
#include <ctime>

static_assert(sizeof(time_t) >= 8, "epoch seconds past 2038 need a 64-bit time_t");

namespace {

// Month lengths: row 0 a common year, row 1 a leap year; entry 0 is 0 so
// that entry m is the length of month m.
const int tday[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Month lengths of a common year, January first.
const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Largest |t| handed to gmtime_r: far inside what a 64-bit time_t and an
// int year hold (about 31 million years).
const double max_epoch_seconds = 1.0e15;

// 1 for a Gregorian leap year, else 0.
int leap_year(int year)
{
    return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

} // namespace

void inv_julian(int16_t year, int16_t yday, int16_t *month, int16_t *day)
{
    const int row = leap_year(year);
    int rest = yday;
    // Entries 0..11 only: the month never passes 12, and the table is never
    // read beyond its end whatever the day.
    for (int i = 0; i < 12 && rest > tday[row][i]; i++) {
        rest -= tday[row][i];
        *month = static_cast<int16_t>(i + 1);
        *day = static_cast<int16_t>(rest);
    }
}

int julian_day(int day, int month, int year)
{
    const int row = leap_year(year);
    int jd = day;
    for (int i = 1; i < month && i <= 12; i++)
        jd += tday[row][i];
    return jd;
}

double date2sec70(int year, int month, int day, int hour, int minute, double second)
{
    double d = day - 1;
    for (int i = 0; i < month - 1 && i < 12; i++)
        d += month_days[i];
    if (month > 2 && leap_year(year))
        d += 1;
    for (int y = year - 1; y >= 1970; y--)
        d += 365 + leap_year(y);
    return ((d * 24 + hour) * 60 + minute) * 60 + second;
}

date70 sec70_2date(double t)
{
    date70 d{};
    if (!(std::fabs(t) <= max_epoch_seconds))
        return d;
    // floor equals truncation for the times of the data (t >= 0) and keeps
    // whole seconds and fraction consistent before 1970.
    const time_t whole = static_cast<time_t>(std::floor(t));
    struct tm tmv {};
    if (gmtime_r(&whole, &tmv) == nullptr)
        return d;
    const double f = fract(t);
    d.year = static_cast<int16_t>(tmv.tm_year + 1900);
    d.month = static_cast<int16_t>(tmv.tm_mon + 1);
    d.yday = static_cast<int16_t>(tmv.tm_yday + 1);
    d.mday = static_cast<int16_t>(tmv.tm_mday);
    d.hour = static_cast<int16_t>(tmv.tm_hour);
    d.minute = static_cast<int16_t>(tmv.tm_min);
    d.second = static_cast<int16_t>(tmv.tm_sec);
    d.msec = static_cast<int16_t>(f * 1000.0);
    d.fsec = d.second + f;
    return d;
}

double fract(double x)
{
    return x - std::floor(x);
}
