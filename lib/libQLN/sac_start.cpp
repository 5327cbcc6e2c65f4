#include "sac_start.h"

#include <cmath>
#include <cstdint>

#include "sac_header.h"

namespace {

const long long ms_per_day = 86400000LL;

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar, for any year; a day past the month's end counts on linearly.
long long days_from_civil(long long y, int m, long long d)
{
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The date of day z counted from 1970-01-01.
void civil_from_days(long long z, long long *y, int *m, int *d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

// Floor of a / b for b > 0.
long long floor_div(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

double sac_begin_offset(double b)
{
    return b == static_cast<double>(SAC_UNDEF_FLOAT) ? 0.0 : b;
}

const char *sac_begin_problem(double b)
{
    if (!std::isfinite(b))
        return "B is not a finite number";
    if (std::fabs(b) > SAC_BEGIN_LIMIT)
        return "B is beyond 1e9 s either way";
    return nullptr;
}

double sac_start_time(int year, int jday, int hour, int minute, int second, int msec, double b)
{
    // A day of the year of 0 or less (undefined) leaves these as they start.
    int16_t month = 1, day = 1;
    inv_julian(static_cast<int16_t>(year), static_cast<int16_t>(jday), &month, &day);
    return date2sec70(year, month, day, hour, minute, second + msec / 1000.0)
           + sac_begin_offset(b);
}

bool sac_start_date(int year, int jday, int hour, int minute, int second, int msec, double b,
                    date70 *d)
{
    *d = date70{};
    const double offset = sac_begin_offset(b);
    if (sac_begin_problem(b) != nullptr)
        return false;
    if (offset == 0.0) {
        int16_t month = 1, day = 1;
        inv_julian(static_cast<int16_t>(year), static_cast<int16_t>(jday), &month, &day);
        d->year = static_cast<int16_t>(year);
        d->month = month;
        d->mday = day;
        d->yday = static_cast<int16_t>(jday);
        d->hour = static_cast<int16_t>(hour);
        d->minute = static_cast<int16_t>(minute);
        d->second = static_cast<int16_t>(second);
        d->msec = static_cast<int16_t>(msec);
        d->fsec = second + msec / 1000.0;
        return true;
    }
    // Far beyond the years accepted: keeps the millisecond count in range.
    if (year < -100000 || year > 100000)
        return false;
    // The reference time in whole milliseconds from 1970 (day jday of the
    // year counted on from 1 January, as inv_julian places it), then B
    // rounded to the nearest millisecond.
    const long long ref_day = days_from_civil(year, 1, 1) + (jday >= 1 ? jday - 1LL : 0LL);
    const long long ref_ms = ref_day * ms_per_day
                             + ((hour * 60LL + minute) * 60LL + second) * 1000LL + msec;
    const long long total = ref_ms + static_cast<long long>(std::floor(offset * 1000.0 + 0.5));
    const long long days = floor_div(total, ms_per_day);
    long long ms = total - days * ms_per_day;
    long long y = 0;
    int m = 0, md = 0;
    civil_from_days(days, &y, &m, &md);
    if (y < 1 || y > 9999)
        return false;
    d->year = static_cast<int16_t>(y);
    d->month = static_cast<int16_t>(m);
    d->mday = static_cast<int16_t>(md);
    d->yday = static_cast<int16_t>(days - days_from_civil(y, 1, 1) + 1);
    d->hour = static_cast<int16_t>(ms / 3600000);
    ms %= 3600000;
    d->minute = static_cast<int16_t>(ms / 60000);
    ms %= 60000;
    d->second = static_cast<int16_t>(ms / 1000);
    d->msec = static_cast<int16_t>(ms % 1000);
    d->fsec = d->second + d->msec / 1000.0;
    return true;
}
