#include "coordinates.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "console_prompt.h"
#include "plain_decimal.h"
#include "text_fields.h"

namespace {

// Converts a plain decimal number at *pos (white space skipped first)
// followed by white space or the end of the text, whose value one rounding
// gives (plain_decimal.h): strtod's value without its cost. False, with
// *pos left, for any other text.
bool scan_plain(const char **pos, double *value)
{
    const char *p = *pos;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    plain_decimal d{};
    if (scan_plain_decimal(p, strlen(p), true, &d) != number_form::plain
        || !exact_decimal_value(d, value))
        return false;
    *pos = p + d.used;
    return true;
}

// Scans one number at *pos that is a whole word, finite and within
// [-limit, limit]: "45,5" or "20x" is no number, never 45 or 20.
bool scan_bounded(const char **pos, double limit, double *value)
{
    const char *p = *pos;
    double v = 0.0;
    if (!(scan_plain(&p, &v) || next_whole_double(&p, &v)) || std::fabs(v) > limit)
        return false;
    *value = v;
    *pos = p;
    return true;
}

} // namespace

int scan_lat_lon(const char **pos, double *lat, double *lon)
{
    if (!scan_bounded(pos, 90.0, lat))
        return 0;
    if (!scan_bounded(pos, 720.0, lon))
        return 1;
    return 2;
}

bool ask_lat_lon(const char *prompt, double *lat, double *lon)
{
    char line[256];
    for (;;) {
        fputs(prompt, stdout);
        if (console_read_answer(line, sizeof line) == 0 && (feof(stdin) || ferror(stdin)))
            return false;
        // Both or neither: half an answer read ("45,5 7,25" giving 45) would
        // pair a new latitude with the old longitude.
        const char *p = line;
        double new_lat = 0.0, new_lon = 0.0;
        if (scan_lat_lon(&p, &new_lat, &new_lon) == 2) {
            *lat = new_lat;
            *lon = new_lon;
            return true;
        }
        if (!is_blank_text(line))
            printf(" answer not read: \"%s\" (latitude -90 to 90 and longitude -720 to 720, "
                   "in degrees, separated by a blank)\n",
                   printable_text(line).c_str());
    }
}
