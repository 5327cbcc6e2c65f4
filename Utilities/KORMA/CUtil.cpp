/*
 * Implements CUtil's services, mostly as thin calls into libQLN for geodesy, epoch dates, log
 * appends, result closing and word lookup, plus small range, string and duration helpers. The
 * methods share no state and can be called in any order. Failures that end the run go through
 * qln_fatal or qln_fatal_after_key after a message; stop_with_message also exits on its own for
 * other statuses.
 */
#include "CUtil.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CDirList.h"
#include "console.h"
#include "shown_name.h"
#include "libQLN.h"

namespace {

// Flattening factor of KORMA's geocentric latitudes.
const double kGeocentric = 0.9999886632883266;

// Keeps the %259s width in read_station_coords in step with the buffer: 259 characters plus the
// terminating NUL.
static_assert(QLN_PATH == 260, "the %259s conversion below reads into a QLN_PATH buffer");

} // namespace

char CUtil::component_letter(const char *name)
{
    // Characters are scanned in order, so "HNE" gives 'N', not 'E'.
    for (const char *p = name; *p != '\0'; p++)
        if (*p == 'Z' || *p == 'N' || *p == 'E')
            return *p;
    return 'X';
}

double CUtil::dist_azimuth(double *dist, double lat1, double lon1, double lat2,
                           double lon2)
{
    return geocentric_yelt(kGeocentric, true, dist, lat1, lon1, lat2, lon2);
}

double CUtil::normal_longitude(double lon)
{
    // -0 + 0.0 is 0: printed, -0 would keep its sign.
    if (lon >= -180.0 && lon < 180.0)
        return lon + 0.0;
    // fmod keeps the sign of lon: 185.2 gives 185.2, which becomes -174.8, while -534.8 gives
    // -174.8 directly.
    double x = std::fmod(lon, 360.0);
    if (x >= 180.0)
        x -= 360.0;
    else if (x < -180.0)
        x += 360.0;
    // The turn leaves the rounding error of the larger value (up to 1e-13
    // degree at 720): back to the nearest 1e-9 degree, 0.1 mm on the ground.
    x = std::round(x * 1e9) / 1e9 + 0.0;
    // Rounding can lift a value just under 180 to 180.0, which belongs at -180 in the half-open
    // range.
    return x < 180.0 ? x : -180.0;
}

date_record CUtil::sec70_to_date(double t)
{
    const date70 d = sec70_2date(t);
    date_record r{};
    r.jday = d.yday;
    r.day = d.mday;
    r.month = d.month;
    r.year = d.year;
    r.hour = d.hour;
    r.minute = d.minute;
    r.second = d.second;
    r.msec = d.msec;
    r.fsec = d.fsec;
    return r;
}

double CUtil::date_to_sec70(int year, int month, int day, int hour, int minute,
                            double seconds)
{
    return date2sec70(year, month, day, hour, minute, seconds);
}

void CUtil::log_line(const char *path, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    log_appendv(path, format, ap);
    va_end(ap);
}

void CUtil::log_and_print(const char *path, const char *format, ...)
{
    va_list ap, again;
    va_start(ap, format);
    // vprintf consumes ap, and a va_list cannot be reused after that, so the log append gets its
    // own copy.
    va_copy(again, ap);
    vprintf(format, ap);
    log_appendv(path, format, again);
    va_end(again);
    va_end(ap);
}

void CUtil::close_result(FILE *f, const char *path)
{
    // close_output has already printed the message, so the fatal call only ends the run.
    if (!close_output(f, shown_name(path).c_str()))
        qln_fatal("%s", "");
}

bool CUtil::station_in_list(const char *station, const char *path)
{
    return word_in_file(station, path);
}

void CUtil::stop_with_message(const char *text, int status)
{
    // Status -1 is routed through qln_fatal_after_key; any other status prints, waits and exits
    // here.
    if (status == -1)
        qln_fatal_after_key("%s\n", text);
    printf("%s\n", text);
    console_wait_key();
    exit(status);
}

double CUtil::max_with_index(int first, int end, int *index, const double *x)
{
    if (end <= first)
        return 0.0;
    // Seeding with x[first] means the first comparison always succeeds and sets *index; `>=` makes
    // later equal values win, so {2, 5, 5} over [0, 3) gives index 2.
    double best = x[first];
    for (int i = first; i < end; i++) {
        if (x[i] >= best) {
            best = x[i];
            *index = i;
        }
    }
    return best;
}

double CUtil::min_with_index(int first, int end, int *index, const double *x)
{
    if (end <= first)
        return 0.0;
    double best = x[first];
    for (int i = first; i < end; i++) {
        if (x[i] <= best) {
            best = x[i];
            *index = i;
        }
    }
    return best;
}

void CUtil::copy_chars(char *dst, const char *src, int n)
{
    // dst needs room for n + 1 bytes.
    memcpy(dst, src, static_cast<size_t>(n));
    dst[n] = '\0';
}

void CUtil::copy_no_blanks(char *dst, const char *src)
{
    for (; *src != '\0'; src++)
        if (*src != ' ')
            *dst++ = *src;
    *dst = '\0';
}

void CUtil::clear_file_list(CDirList *list)
{
    memset(list->names, 0, sizeof(char[KORMA_MAX_FILES][QLN_PATH]));
}

int CUtil::find_char_pair(const char *pair, const char *text)
{
    const size_t len = strlen(text);
    // Testing i + 1 < len rather than i < len - 1 avoids the unsigned wrap when text is empty; the
    // return is i + 1, so "AB" in "XAB" gives 2.
    for (size_t i = 0; i + 1 < len; i++)
        if (text[i] == pair[0] && text[i + 1] == pair[1])
            return static_cast<int>(i) + 1;
    return 0;
}

date_record CUtil::split_seconds(double seconds)
{
    date_record r{};
    // For example, 90061.5 s gives 1 day, then 3661.5 s, which splits into 1 h, 1 min and 1.5 s:
    // second 1, msec 500, fsec 1.5.
    long days = static_cast<long>(seconds / 86400.0);
    double rest = seconds - static_cast<double>(days) * 86400.0;
    int hour = static_cast<int>(rest / 3600.0);
    rest -= hour * 3600.0;
    int minute = static_cast<int>(rest / 60.0);
    rest -= minute * 60.0;
    int second = static_cast<int>(rest);
    r.msec = static_cast<int16_t>((rest - second) * 1000.0);
    r.fsec = rest;
    // The carries move a field that reached its limit into the next one.
    if (second >= 60) {
        second -= 60;
        minute++;
    }
    if (minute >= 60) {
        minute -= 60;
        hour++;
    }
    if (hour >= 24) {
        hour -= 24;
        days++;
    }
    r.jday = static_cast<int16_t>(days);
    r.hour = static_cast<int16_t>(hour);
    r.minute = static_cast<int16_t>(minute);
    r.second = static_cast<int16_t>(second);
    return r;
}

int CUtil::line_of_position(FILE *f)
{
    // The position is measured first because the loop below reads from offset 0 up to it, one line
    // end at a time.
    const long pos = ftell(f);
    if (pos < 0 || fseek(f, 0L, SEEK_SET) != 0)
        return 0;
    int line = 1;
    for (long k = 0; k < pos; k++) {
        const int c = getc(f);
        if (c == EOF)
            break;
        line += c == '\n';
    }
    return line;
}

void CUtil::read_station_coords(const char *path, const char *station,
                                double *lat, double *lon, double *elev)
{
    FILE *f = open_input(path);
    if (f == nullptr)
        qln_fatal(" pb to open %s: %s\n", printable_text(path).c_str(), open_failure(errno));
    char name[QLN_PATH];
    int lines = 0;
    for (;;) {
        // Each line is a name of at most 259 characters followed by three numbers; the trailing \n
        // skips any white space before the next line.
        const int got = fscanf(f, "%259s%lf%lf%lf\n", name, lat, lon, elev);
        if (got == EOF) {
            fclose(f);
            qln_fatal(" station non existante %s %d\n", station, lines);
        }
        if (got != 4) {
            fclose(f);
            qln_fatal(" station : %s non existing\n", station);
        }
        lines++;
        // Only the first four characters are compared, so "KONO" also matches a line named
        // "KONOX"; the matching line's numbers are already in the outputs.
        if (strncmp(name, station, 4) == 0)
            break;
    }
    fclose(f);
}
