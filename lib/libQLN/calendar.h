// Calendar: epoch seconds (seconds since 1970-01-01 00:00:00 UTC, in a
// double) and broken-down dates, day of the year and month/day.
#ifndef QLN_CALENDAR_H
#define QLN_CALENDAR_H

#include <cstdint>

// Broken-down UTC time, returned by value.
struct date70 {
    int16_t year;   // four digits
    int16_t mday;   // 1-31
    int16_t month;  // 1-12
    int16_t yday;   // 1-366
    int16_t hour;   // 0-23
    int16_t minute; // 0-59
    int16_t second; // whole second, 0-59
    int16_t msec;   // millisecond, 0-999
    double fsec;    // second plus the fraction of a second
};

// Month and day of day `yday` (1-based) of `year`, written to *month, *day.
// A yday of 0 or less writes nothing; one past the year's end stays in
// December (day 32 and on), so the written values always follow the days.
void inv_julian(int16_t year, int16_t yday, int16_t *month, int16_t *day);

// Day of the year (1 for 1 January) of day/month/year. A month past 12
// adds the twelve months of the year and no more; one below 1 adds nothing.
int julian_day(int day, int month, int year);

// Epoch seconds of the given UTC date; the fraction of `second` carries
// into the result. Years before 1970 count no whole years; months outside
// 1-12 are bounded as in julian_day.
double date2sec70(int year, int month, int day, int hour, int minute, double second);

// Broken-down UTC date of epoch seconds t (from 1970 on, 64-bit time).
// A time that cannot be broken down (not finite, or beyond the years the
// system can represent) gives a date with every field 0.
date70 sec70_2date(double t);

// x - floor(x), the fractional part of x.
double fract(double x);

#endif
