/*
 * Text helpers for bounded copying, checking a single path name part, and scientific formatting of
 * doubles.
 */
#include "korma_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

bool copy_text(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return false;
    const size_t len = strlen(src);
    // Truncates to size-1 characters, so copying "hello" into size 4 gives "hel" and returns
    // false.
    const size_t n = len < size ? len : size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
    return n == len;
}

bool is_name_part(const char *text)
{
    return strchr(text, '/') == nullptr && strcmp(text, "..") != 0;
}

int format_E(char *buf, double x, int width)
{
    if (!std::isfinite(x))
        return snprintf(buf, 32, "%*E", width, x);
    char digits[32];
    // Six fraction digits with a lowercase e, which the loop below turns to E and right-aligns
    // within width, e.g. 1.500000E+00.
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific, 6);
    const int len = static_cast<int>(r.ptr - digits);
    const int pad = len < width ? width - len : 0;
    memset(buf, ' ', static_cast<size_t>(pad));
    for (int i = 0; i < len; i++)
        buf[pad + i] = digits[i] == 'e' ? 'E' : digits[i];
    buf[pad + len] = '\0';
    return pad + len;
}
