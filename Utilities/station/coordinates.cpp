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

// Scans one number at *pos that is finite and within [-limit, limit].
bool scan_bounded(const char **pos, double limit, double *value)
{
    const char *p = *pos;
    double v = 0.0;
    if (!(scan_plain(&p, &v) || scan_double(&p, &v)) || !std::isfinite(v)
        || std::fabs(v) > limit)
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
    fputs(prompt, stdout);
    char line[256];
    if (console_read_answer(line, sizeof line) == 0 && (feof(stdin) || ferror(stdin)))
        return false;
    const char *p = line;
    scan_lat_lon(&p, lat, lon);
    return true;
}
