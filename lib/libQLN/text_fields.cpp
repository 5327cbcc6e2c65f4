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

bool skip_byte_order_mark(FILE *f)
{
    static const unsigned char mark[] = {0xEF, 0xBB, 0xBF};
    unsigned char got[3];
    size_t n = 0;
    while (n < 3) {
        const int c = fgetc(f);
        if (c == EOF)
            break;
        got[n++] = static_cast<unsigned char>(c);
        if (got[n - 1] != mark[n - 1])
            break;
    }
    if (n == 3 && memcmp(got, mark, 3) == 0)
        return true;
    // Not a mark: the bytes read go back, last first.
    while (n > 0)
        ungetc(got[--n], f);
    clearerr(f);
    return false;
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

bool is_blank_text(const char *text)
{
    return *skip_space(text) == '\0';
}

bool scan_field_word(const char **pos, const text_field &field)
{
    const char *p = *pos;
    double d = 0.0;
    float f = 0.0f;
    int32_t n = 0;
    bool ok = false;
    switch (field.kind) {
    case FIELD_DOUBLE:
        ok = scan_double(&p, &d);
        break;
    case FIELD_FLOAT:
        ok = scan_float(&p, &f);
        break;
    case FIELD_INT32:
    case FIELD_LEADING_INT32:
        ok = scan_int32(&p, &n, field.kind == FIELD_LEADING_INT32);
        break;
    case FIELD_WORD:
        return scan_word(pos, static_cast<char *>(field.dst), field.size);
    }
    if (!ok || (*p != '\0' && !isspace(static_cast<unsigned char>(*p))))
        return false;
    if (field.kind == FIELD_DOUBLE)
        *static_cast<double *>(field.dst) = d;
    else if (field.kind == FIELD_FLOAT)
        *static_cast<float *>(field.dst) = f;
    else
        *static_cast<int32_t *>(field.dst) = n;
    *pos = p;
    return true;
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

// Powers of ten held exactly by a double, and as integers.
const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const uint64_t kIntPow10[] = {1,         10,         100,         1000,       10000,
                              100000,    1000000,    10000000,    100000000,  1000000000,
                              10000000000ull};

// A scaled value y, one rounding away from its exact value: below 1e9 that
// rounding is under 1.2e-7, so y rounds to the nearest integer as the exact
// value does unless it lies within 1e-6 of a half. False then (and for y
// out of range), true with the integer in *n.
bool round_scaled(double y, uint64_t *n)
{
    if (!(y >= 0.0 && y < 1e9))
        return false;
    const uint64_t whole = static_cast<uint64_t>(y);
    const double frac = y - static_cast<double>(whole);
    if (std::fabs(frac - 0.5) < 1e-6)
        return false;
    *n = whole + (frac > 0.5 ? 1 : 0);
    return true;
}

// a x 10^s with one rounding (exact powers only); -1 when |s| > 22.
double scale(double a, int s)
{
    if (s >= 0)
        return s <= 22 ? a * kPow10[s] : -1.0;
    return s >= -22 ? a / kPow10[-s] : -1.0;
}

// Writes the `count` lowest decimal digits of n, zeros first; returns the
// end of what it wrote.
char *put_digits(char *out, uint64_t n, int count)
{
    for (int i = count - 1; i >= 0; i--) {
        out[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return out + count;
}

} // namespace

int fixed_digits(char *out, double a, int prec)
{
    uint64_t n = 0;
    if (prec < 0 || prec > 9 || !round_scaled(a * kPow10[prec], &n))
        return -1;
    char whole[24];
    int i = 24;
    uint64_t w = n / kIntPow10[prec];
    do {
        whole[--i] = static_cast<char>('0' + w % 10);
        w /= 10;
    } while (w != 0);
    memcpy(out, whole + i, static_cast<size_t>(24 - i));
    char *o = out + (24 - i);
    if (prec > 0) {
        *o++ = '.';
        o = put_digits(o, n % kIntPow10[prec], prec);
    }
    return static_cast<int>(o - out);
}

int sci_digits(char *out, double a, int prec, char letter)
{
    if (prec < 0 || prec > 8)
        return -1;
    int e = 0;
    uint64_t n = 0;
    if (a != 0.0) {
        if (!(a >= 1e-30 && a < 1e30))
            return -1;
        // a lies in [2^k, 2^(k+1)): e = floor(k log10 2) is floor(log10(a)),
        // or one less.
        uint64_t bits;
        memcpy(&bits, &a, sizeof bits);
        const int k = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
        e = k >= 0 ? (k * 78913) >> 18 : -((-k * 78913 + 262143) >> 18);
        const double top = kPow10[prec + 1];
        double y = scale(a, prec - e);
        if (y >= top)
            y = scale(a, prec - ++e);
        if (!(y >= kPow10[prec] && y < top) || !round_scaled(y, &n))
            return -1;
        if (n == kIntPow10[prec + 1]) {
            n = kIntPow10[prec];
            e++;
        }
    }
    char *o = out;
    *o++ = static_cast<char>('0' + n / kIntPow10[prec]);
    if (prec > 0) {
        *o++ = '.';
        o = put_digits(o, n % kIntPow10[prec], prec);
    }
    *o++ = letter;
    *o++ = e < 0 ? '-' : '+';
    o = put_digits(o, static_cast<uint64_t>(e < 0 ? -e : e), 2);
    return static_cast<int>(o - out);
}

int format_E(char *buf, double x, int width)
{
    if (!std::isfinite(x))
        return snprintf(buf, 32, "%*E", width, x);
    if (x != 0.0) {
        // The fast form is 12 characters, 13 with a sign: written in place.
        const bool minus = std::signbit(x);
        const int body = minus ? 13 : 12;
        const int pad = body < width ? width - body : 0;
        const int len = sci_digits(buf + pad + minus, std::fabs(x), 6, 'E');
        if (len >= 0) {
            for (int i = 0; i < pad; i++)
                buf[i] = ' ';
            if (minus)
                buf[pad] = '-';
            buf[pad + minus + len] = '\0';
            return pad + minus + len;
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

int format_f(char *buf, size_t size, double x, int width, int prec, bool plus, bool zero)
{
    char digits[32];
    const int len = std::isfinite(x) ? fixed_digits(digits, std::fabs(x), prec) : -1;
    const char sign = std::signbit(x) ? '-' : (plus ? '+' : '\0');
    const int body = len + (sign != '\0' ? 1 : 0);
    const int pad = width > body ? width - body : 0;
    if (len < 0 || static_cast<size_t>(pad + body) >= size) {
        // A near-tie, a far magnitude, nan or inf, or too small a buffer.
        char format[32];
        snprintf(format, sizeof format, "%%%s%s%d.%df", plus ? "+" : "", zero ? "0" : "", width,
                 prec);
        return snprintf(buf, size, format, x);
    }
    char *o = buf;
    if (!zero)
        o = static_cast<char *>(memset(o, ' ', static_cast<size_t>(pad))) + pad;
    if (sign != '\0')
        *o++ = sign;
    if (zero)
        o = static_cast<char *>(memset(o, '0', static_cast<size_t>(pad))) + pad;
    memcpy(o, digits, static_cast<size_t>(len));
    o[len] = '\0';
    return static_cast<int>(o + len - buf);
}

bool whole_double(const char *text, double *value)
{
    char *end = nullptr;
    errno = 0;
    const double v = strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(v))
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        end++;
    if (*end != '\0')
        return false;
    *value = v;
    return true;
}

bool whole_int32(const char *text, int32_t *value)
{
    const char *p = text;
    int32_t v;
    if (!scan_int32(&p, &v))
        return false;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    if (*p != '\0')
        return false;
    *value = v;
    return true;
}

namespace {

// The next word at *pos converted whole by `whole`.
template <typename T>
bool next_whole(const char **pos, T *value, bool (*whole)(const char *, T *))
{
    const char *p = *pos;
    char word[64];
    if (!scan_word(&p, word, sizeof word) || strlen(word) == sizeof word - 1
        || !whole(word, value))
        return false;
    *pos = p;
    return true;
}

} // namespace

bool next_whole_double(const char **pos, double *value)
{
    return next_whole(pos, value, whole_double);
}

bool next_whole_int32(const char **pos, int32_t *value)
{
    return next_whole(pos, value, whole_int32);
}

std::string printable_text(const char *text, size_t len)
{
    std::string out;
    out.reserve(len);
    for (size_t i = 0; i < len; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            out += "\\0";
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string printable_text(const char *text)
{
    return printable_text(text, strlen(text));
}
