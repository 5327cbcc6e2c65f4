// Time of the first sample of a SAC trace: the header's reference time
// (NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC, NZMSEC) plus its begin time B
// (float word 5), the first sample's offset from the reference time. Every
// reader and writer of trace times goes through these.
#ifndef QLN_SAC_START_H
#define QLN_SAC_START_H

#include "calendar.h"

// Largest |B| accepted, s (about 31 years).
#define SAC_BEGIN_LIMIT 1.0e9

// B as an offset in seconds: b itself, or 0 for the undefined -12345.
double sac_begin_offset(double b);

// Why B cannot be used: "B is not a finite number" or "B is beyond
// 1e9 s either way"; null when it can (the undefined -12345 can).
const char *sac_begin_problem(double b);

// Epoch seconds of the first sample: date2sec70 of the reference time
// (month and day from year and jday by inv_julian; a jday of 0 or less
// stands for 1 January), seconds second + msec / 1000.0, then B added.
// With B 0 or undefined it is the reference time exactly. B must be usable
// (sac_begin_problem).
double sac_start_time(int year, int jday, int hour, int minute, int second, int msec,
                      double b);

// The first sample's UTC date. With B 0 or undefined: the reference fields
// as they stand (month and day as sac_start_time takes them). Otherwise
// the reference time moved by B, to the nearest millisecond, on the
// Gregorian calendar of every year (before 1970 too); false, *d all 0,
// when B is not usable or that date falls outside the years 1 to 9999.
bool sac_start_date(int year, int jday, int hour, int minute, int second, int msec, double b,
                    date70 *d);

#endif
