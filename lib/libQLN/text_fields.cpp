#include "text_fields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

const char *skip_space(const char *p)
{
    while (*p != '\0' && isspace(static_cast<unsigned char>(*p)))
        p++;
    return p;
}

// One number at *pos through the standard conversion conv.
template <typename T>
bool scan_real(const char **pos, T *value, T (*conv)(const char *, char **))
{
    const char *p = skip_space(*pos);
    char *end = nullptr;
    const T v = conv(p, &end);
    if (end == p)
        return false;
    *value = v;
    *pos = end;
    return true;
}

} // namespace

long long bytes_left(FILE *f)
{
    struct stat st;
    const long here = ftell(f);
    if (here < 0 || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size) - here;
}

bool read_text_line(FILE *f, std::string &line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = fgetc(f)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool scan_double(const char **pos, double *value)
{
    return scan_real(pos, value, strtod);
}

bool scan_float(const char **pos, float *value)
{
    return scan_real(pos, value, strtof);
}

bool scan_int32(const char **pos, int32_t *value, bool saturate)
{
    const char *p = skip_space(*pos);
    char *end = nullptr;
    errno = 0;
    long long v = strtoll(p, &end, 10);
    if (end == p)
        return false;
    const bool out_of_range = errno == ERANGE || v < INT32_MIN || v > INT32_MAX;
    if (out_of_range && !saturate)
        return false;
    if (v < INT32_MIN)
        v = INT32_MIN;
    if (v > INT32_MAX)
        v = INT32_MAX;
    *value = static_cast<int32_t>(v);
    *pos = end;
    return true;
}

bool scan_word(const char **pos, char *dst, size_t dst_size)
{
    const char *p = skip_space(*pos);
    const char *end = p;
    while (*end != '\0' && !isspace(static_cast<unsigned char>(*end)))
        end++;
    if (end == p)
        return false;
    copy_text_field(dst, dst_size, p, static_cast<size_t>(end - p));
    *pos = end;
    return true;
}

const char *text_at_column(const std::string &line, size_t col)
{
    return line.size() > col ? line.c_str() + col : nullptr;
}

int scan_year_day(const char *text, int32_t *year, int32_t *day)
{
    if (text == nullptr || !scan_int32(&text, year))
        return 0;
    if (*text != ',')
        return 1;
    text++;
    return scan_int32(&text, day) ? 2 : 1;
}

int scan_fields(const char *text, const text_field *fields, int n)
{
    const char *p = text;
    for (int i = 0; i < n; i++) {
        const text_field &f = fields[i];
        bool ok = false;
        switch (f.kind) {
        case FIELD_DOUBLE:
            ok = scan_double(&p, static_cast<double *>(f.dst));
            break;
        case FIELD_FLOAT:
            ok = scan_float(&p, static_cast<float *>(f.dst));
            break;
        case FIELD_INT32:
        case FIELD_LEADING_INT32:
            ok = scan_int32(&p, static_cast<int32_t *>(f.dst), f.kind == FIELD_LEADING_INT32);
            break;
        case FIELD_WORD:
            ok = scan_word(&p, static_cast<char *>(f.dst), f.size);
            break;
        }
        if (!ok)
            return i;
    }
    return n;
}

int copy_text_field(char *dst, size_t dst_size, const char *src, size_t src_len)
{
    if (dst_size == 0)
        return 0;
    size_t n = 0;
    while (n < src_len && src[n] != '\0')
        n++;
    size_t first = 0;
    while (first < n && src[first] == ' ')
        first++;
    while (n > first && src[n - 1] == ' ')
        n--;
    size_t len = n - first;
    const int fits = len < dst_size;
    if (!fits)
        len = dst_size - 1;
    memcpy(dst, src + first, len);
    dst[len] = '\0';
    return fits;
}

bool copy_text(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return false;
    const size_t len = strlen(src);
    const size_t n = len < size ? len : size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
    return n == len;
}

bool is_name_part(const char *text)
{
    return strchr(text, '/') == nullptr && strcmp(text, "..") != 0;
}

namespace {

// Powers of ten held exactly by a double.
const double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// |x| scaled by 10^(6 - e) with one rounding: exact powers only, so e in
// [-16, 28]; -1 outside.
double scaled(double a, int e)
{
    if (e <= 6)
        return 6 - e <= 22 ? a * kExactPow10[6 - e] : -1.0;
    return e - 6 <= 22 ? a / kExactPow10[e - 6] : -1.0;
}

// x (finite, not 0) as "%.6E" writes it, from |x| scaled into [1e6, 1e7)
// by an exact power of ten: the one rounding of the scaling is far below
// the distance of the scaled value from a half, except within 1e-7 of it,
// where the caller converts exactly (-1, nothing written), as for a
// magnitude outside [1e-16, 1e28). Returns the length written to out: 12,
// or 13 with the sign.
int scaled_E6(char *out, double x)
{
    const double a = std::fabs(x);
    if (!(a >= 1e-16 && a < 1e28))
        return -1;
    // a lies in [2^k, 2^(k+1)): e = floor(k log10 2) is floor(log10(a)),
    // or one less.
    uint64_t bits;
    memcpy(&bits, &a, sizeof bits);
    const int k = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    int e = k >= 0 ? (k * 78913) >> 18 : -((-k * 78913 + 262143) >> 18);
    double y = scaled(a, e);
    if (y >= 1e7)
        y = scaled(a, ++e);
    else if (y < 1e6)
        y = scaled(a, --e);
    if (!(y >= 1e6 && y < 1e7))
        return -1;
    const uint32_t whole = static_cast<uint32_t>(y); // y > 0: its floor
    const double frac = y - whole;
    if (std::fabs(frac - 0.5) < 1e-7)
        return -1;
    uint32_t n = whole + (frac > 0.5 ? 1 : 0);
    if (n == 10000000) {
        n = 1000000;
        e++;
    }
    char *o = out;
    if (x < 0)
        *o++ = '-';
    // The seven digits: the first, then three pairs.
    static const char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                 "25262728293031323334353637383940414243444546474849"
                                 "50515253545556575859606162636465666768697071727374"
                                 "75767778798081828384858687888990919293949596979899";
    const uint32_t first = n / 1000000;
    const uint32_t rest = n - first * 1000000;
    const uint32_t p1 = rest / 10000, p2 = rest / 100 % 100, p3 = rest % 100;
    *o++ = static_cast<char>('0' + first);
    *o++ = '.';
    memcpy(o, kPairs + 2 * p1, 2);
    memcpy(o + 2, kPairs + 2 * p2, 2);
    memcpy(o + 4, kPairs + 2 * p3, 2);
    o += 6;
    *o++ = 'E';
    *o++ = e < 0 ? '-' : '+';
    const int ae = e < 0 ? -e : e;
    *o++ = static_cast<char>('0' + ae / 10);
    *o++ = static_cast<char>('0' + ae % 10);
    return static_cast<int>(o - out);
}

} // namespace

int format_E(char *buf, double x, int width)
{
    if (!std::isfinite(x))
        return snprintf(buf, 32, "%*E", width, x);
    if (x != 0.0) {
        // The fast form is 12 characters, 13 with a sign: written in place.
        const int body = std::signbit(x) ? 13 : 12;
        const int pad = body < width ? width - body : 0;
        const int len = scaled_E6(buf + pad, x);
        if (len >= 0) {
            for (int i = 0; i < pad; i++)
                buf[i] = ' ';
            buf[pad + len] = '\0';
            return pad + len;
        }
    }
    // 0, a near-tie, or a far magnitude: the exact conversion.
    char digits[32];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific, 6);
    const int len = static_cast<int>(r.ptr - digits);
    for (int i = 0; i < len; i++)
        if (digits[i] == 'e')
            digits[i] = 'E';
    const int pad = len < width ? width - len : 0;
    for (int i = 0; i < pad; i++)
        buf[i] = ' ';
    memcpy(buf + pad, digits, static_cast<size_t>(len));
    buf[pad + len] = '\0';
    return pad + len;
}
