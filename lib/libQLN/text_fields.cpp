/*
 * Reads text input and turns its words into numbers, and formats numbers back into text.
 * skip_byte_order_mark goes before the first read_text_line, which returns lines with the newline
 * and any CR removed. Two scanning families share the text_field descriptions. The scan_* family
 * reads a leading number through strtod or strtoll and leaves *pos after it. The next_word/word_*
 * family splits words first and demands that each whole word read, refusing it otherwise. format_E
 * and format_f write the %E and %f forms through a digit path; near-ties and far magnitudes fall
 * back to to_chars or snprintf. printable_text, find_control_character and is_utf8_text inspect
 * and escape text for echoing. No state is shared between calls.
 */
#include "text_fields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "plain_decimal.h"

namespace {

// Uses isspace, so the locale decides what is white space here, while is_blank below takes only
// space and \t to \r.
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
    // conv also skips leading white space itself. end == p means nothing was converted, and then
    // *pos and *value stay as they were. Text such as "12abc" reads 12 and leaves *pos at "abc".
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
    // Returns -1 when the position is unknown or f is not a regular file (a pipe or terminal),
    // where the size says nothing of what is left.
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
    // Stops at the first byte that departs from the mark, so a file starting "ab" reads only 'a'
    // before giving it back.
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
    // A file shorter than the mark leaves the end-of-file flag set; clearing it lets the bytes
    // given back be read again.
    clearerr(f);
    return false;
}

bool read_text_line(FILE *f, std::string &line)
{
    line.clear();
    int c;
    bool any = false;
    // any records that a byte was read. An empty line ("\n") still returns true, and a last line
    // without a newline is returned. The result is false only at end of file with nothing read.
    while ((c = fgetc(f)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    // One trailing carriage return is dropped, so CRLF lines read like LF ones; a CR inside the
    // line stays.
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
    // errno is cleared first because strtoll sets ERANGE on overflow but never clears it.
    errno = 0;
    long long v = strtoll(p, &end, 10);
    if (end == p)
        return false;
    // With saturate, "99999999999" reads as INT32_MAX; strtoll's own overflow, already clamped to
    // LLONG_MAX or LLONG_MIN, is clamped again below. Without saturate the number is refused and
    // *pos stays.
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
    // A word is the longest run of non-space bytes. copy_text_field trims it and cuts it to fit
    // dst; whether it was cut is not reported here.
    if (end == p)
        return false;
    copy_text_field(dst, dst_size, p, static_cast<size_t>(end - p));
    *pos = end;
    return true;
}

const char *text_at_column(const std::string &line, size_t col)
{
    // Returns nullptr when col is at or past the end of the line, so a short line reads as a
    // missing column.
    return line.size() > col ? line.c_str() + col : nullptr;
}

int scan_year_day(const char *text, int32_t *year, int32_t *day)
{
    // Returns how many of the two numbers were read. "2020,45" gives 2. "2020" or "2020 45" gives
    // 1, since the comma must follow the year directly. Text not starting with a number gives 0.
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
    // Fields are read left to right, each starting where the previous one ended. The result is the
    // index of the first field that fails, so it equals n only when all were read. Fields read
    // before a failure keep their new values.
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
    // True for an empty string and for one of white space only.
    return *skip_space(text) == '\0';
}

int copy_text_field(char *dst, size_t dst_size, const char *src, size_t src_len)
{
    if (dst_size == 0)
        return 0;
    size_t n = 0;
    // The source ends at src_len or at its first NUL, whichever comes first.
    while (n < src_len && src[n] != '\0')
        n++;
    // Only spaces are trimmed, not tabs. With "  ab  ": first is 2, n becomes 4 and len is 2.
    size_t first = 0;
    while (first < n && src[first] == ' ')
        first++;
    while (n > first && src[n - 1] == ' ')
        n--;
    size_t len = n - first;
    // fits is 1 when the trimmed text and its NUL fit. "ab" fits in 3 bytes; in 2 bytes it is cut
    // to "a" and 0 is returned.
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
    // When size is not zero, at most size - 1 bytes are copied and the NUL is written; the result
    // is false when src was cut.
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
// fixed_digits and sci_digits index this table up to 9.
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
    // A y such as 267.4999996 has a fraction within 1e-6 of 0.5, so it is refused. The callers
    // then fall back to an exact conversion instead of risking a wrong rounding.
    if (std::fabs(frac - 0.5) < 1e-6)
        return false;
    *n = whole + (frac > 0.5 ? 1 : 0);
    return true;
}

// a x 10^s with one rounding (exact powers only); -1 when |s| > 22.
double scale(double a, int s)
{
    // Beyond 10^±22 a power is not exact. The -1 returned then fails sci_digits's range check on
    // y.
    if (s >= 0)
        return s <= 22 ? a * kPow10[s] : -1.0;
    return s >= -22 ? a / kPow10[-s] : -1.0;
}

// Writes the `count` lowest decimal digits of n, zeros first; returns the
// end of what it wrote.
char *put_digits(char *out, uint64_t n, int count)
{
    // Digits of n above count are dropped: n 7 with count 2 writes "07", and n 123 with count 2
    // writes "23".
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
    // a must not be negative (format_f passes fabs), and a x 10^prec must be below 1e9, or -1 is
    // returned. Example: a 3.14159 with prec 2 gives y 314.159 and n 314. The whole part 3 is
    // written, then "." and put_digits(14, 2), giving "3.14" of length 4.
    if (prec < 0 || prec > 9 || !round_scaled(a * kPow10[prec], &n))
        return -1;
    char whole[24];
    int i = 24;
    uint64_t w = n / kIntPow10[prec];
    // The whole-part digits are built backwards from the end of a 24-byte buffer. The do-while
    // writes "0" for a whole part of zero.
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
    // A prec of at most 8 keeps n below 10^9, inside round_scaled's range.
    if (prec < 0 || prec > 8)
        return -1;
    int e = 0;
    uint64_t n = 0;
    // Zero skips the scaling, giving all-zero digits with exponent +00.
    if (a != 0.0) {
        // Within this range e stays between -30 and 30, so two exponent digits suffice.
        if (!(a >= 1e-30 && a < 1e30))
            return -1;
        // a lies in [2^k, 2^(k+1)): e = floor(k log10 2) is floor(log10(a)),
        // or one less.
        uint64_t bits;
        memcpy(&bits, &a, sizeof bits);
        const int k = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
        e = k >= 0 ? (k * 78913) >> 18 : -((-k * 78913 + 262143) >> 18);
        const double top = kPow10[prec + 1];
        // Scaling by 10^(prec - e) should put y in [10^prec, 10^(prec+1)); when e came out one too
        // small, y reaches top and e is raised once. Example: a 1234.5 with prec 6 gives k 10, e
        // 3, y and n 1234500, and the text "1.234500E+03".
        double y = scale(a, prec - e);
        if (y >= top)
            y = scale(a, prec - ++e);
        // A shift beyond 10^±22 makes scale return -1, which fails here too, so the caller falls
        // back.
        if (!(y >= kPow10[prec] && y < top) || !round_scaled(y, &n))
            return -1;
        // Rounding can carry up to 10^(prec+1). For example, 9.9999996 at prec 6 gives e 0 and n
        // 10000000; the digits become 1000000 and e becomes 1, printed as "1.000000E+01".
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
    // nan and inf go to snprintf, limited here to 32 bytes.
    if (!std::isfinite(x))
        return snprintf(buf, 32, "%*E", width, x);
    if (x != 0.0) {
        // The fast form is 12 characters, 13 with a sign: written in place.
        const bool minus = std::signbit(x);
        // The 12 characters are one digit, the point, six digits, E, the exponent's sign and two
        // exponent digits. The digits are written straight at buf + pad + minus. Padding and sign
        // are filled in only once sci_digits has succeeded.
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
    // to_chars gives six fraction digits with a lower-case e, switched to E so both paths print
    // alike. Zero comes here too, as "0.000000E+00", with a leading '-' for -0.0.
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
    // The sign comes from signbit, so -0.0 and a negative value that rounds to zero print with
    // '-': -0.001 at prec 2 gives "-0.00".
    const int len = std::isfinite(x) ? fixed_digits(digits, std::fabs(x), prec) : -1;
    const char sign = std::signbit(x) ? '-' : (plus ? '+' : '\0');
    const int body = len + (sign != '\0' ? 1 : 0);
    const int pad = width > body ? width - body : 0;
    // pad + body must leave room for the NUL within size. Otherwise, or when fixed_digits gave -1,
    // a format such as "%+08.3f" is built from the flags and snprintf writes everything.
    if (len < 0 || static_cast<size_t>(pad + body) >= size) {
        // A near-tie, a far magnitude, nan or inf, or too small a buffer.
        char format[32];
        snprintf(format, sizeof format, "%%%s%s%d.%df", plus ? "+" : "", zero ? "0" : "", width,
                 prec);
        return snprintf(buf, size, format, x);
    }
    char *o = buf;
    // Space padding goes before the sign and zero padding after it. -3.14159 with width 8 and prec
    // 2 gives "   -3.14" or "-0003.14".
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

namespace {

bool is_blank(char c)
{
    // Space and \t, \n, \v, \f and \r, whatever the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_sign(char c) { return c == '-' || c == '+'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when s[0..n) is a decimal number: sign, digits, point, exponent.
bool decimal_form(const char *s, size_t n)
{
    // At least one digit is needed before or after the point: "+.5" and "5." pass, "." and "-" do
    // not. An exponent needs a digit too, so "1e" and "1e+" fail. Nothing may follow, which keeps
    // strtod's hexadecimal forms out.
    size_t i = n > 0 && is_sign(s[0]) ? 1 : 0;
    size_t digits = 0;
    for (; i < n && is_digit(s[i]); i++)
        digits++;
    if (i < n && s[i] == '.')
        for (i++; i < n && is_digit(s[i]); i++)
            digits++;
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        if (i < n && is_sign(s[i]))
            i++;
        const size_t first = i;
        while (i < n && is_digit(s[i]))
            i++;
        if (i == first)
            return false;
    }
    return i == n;
}

// True when s[0..n) is "nan", "inf" or "infinity", in any case, signed or
// not.
bool special_form(const char *s, size_t n)
{
    const size_t i = n > 0 && is_sign(s[0]) ? 1 : 0;
    const size_t len = n - i;
    // Only 3 or 8 bytes after the sign can match, which also keeps word within its 9 bytes.
    if (len != 3 && len != 8)
        return false;
    char word[9];
    for (size_t k = 0; k < len; k++)
        word[k] = static_cast<char>(tolower(static_cast<unsigned char>(s[i + k])));
    word[len] = '\0';
    return strcmp(word, "nan") == 0 || strcmp(word, "inf") == 0 || strcmp(word, "infinity") == 0;
}

// A plain decimal word whose value one rounding gives (plain_decimal.h).
bool plain_value(const char *s, size_t n, double *value)
{
    plain_decimal d{};
    return scan_plain_decimal(s, n, true, &d) == number_form::plain && d.used == n
           && exact_decimal_value(d, value);
}

bool plain_value(const char *s, size_t n, float *value)
{
    plain_decimal d{};
    return scan_plain_decimal(s, n, true, &d) == number_form::plain && d.used == n
           && exact_float_value(d, value);
}

// The word through the standard conversion conv, once its form is known.
template <typename T>
number_scan convert_word(const char *s, size_t n, T *value, T (*conv)(const char *, char **))
{
    T v;
    // A word plain_value does not take must still pass decimal_form or special_form, so conv never
    // reads a mere prefix of the word or a hexadecimal form.
    if (!plain_value(s, n, &v)) {
        if (!decimal_form(s, n) && !special_form(s, n))
            return number_scan::not_number;
        char small[64];
        std::string large;
        const char *text = small;
        // conv needs a terminated string and the word sits inside a line, so it is copied. It goes
        // into the 64-byte buffer when it fits with its NUL, else into a string.
        if (n < sizeof small) {
            memcpy(small, s, n);
            small[n] = '\0';
        } else {
            large.assign(s, n);
            text = large.c_str();
        }
        v = conv(text, nullptr);
    }
    *value = v;
    // nan, inf and an overflow such as "1e999", which strtod turns into infinity, give not_finite
    // but are still stored in *value.
    return std::isfinite(v) ? number_scan::finite : number_scan::not_finite;
}

// text[0..len) less the white space around it: *from, *n.
void trim_blanks(const char *text, size_t len, size_t *from, size_t *n)
{
    size_t i = 0;
    while (i < len && is_blank(text[i]))
        i++;
    // An all-blank text leaves *from at len and *n at 0.
    while (len > i && is_blank(text[len - 1]))
        len--;
    *from = i;
    *n = len - i;
}

bool whole_double(const char *text, size_t len, double *value)
{
    size_t from = 0, n = 0;
    trim_blanks(text, len, &from, &n);
    double v = 0.0;
    // The whole trimmed text must be one finite number; "nan" and "inf" are refused and *value is
    // then left unchanged.
    if (word_number(text + from, n, &v) != number_scan::finite)
        return false;
    *value = v;
    return true;
}

bool whole_int32(const char *text, size_t len, int32_t *value)
{
    size_t from = 0, n = 0;
    trim_blanks(text, len, &from, &n);
    return word_int32(text + from, n, value);
}

// Appends "\xhh" for byte c.
void append_hex(std::string &out, unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
}

// Length of the valid UTF-8 sequence of 2 to 4 bytes at s[0..n) (s[0] at
// least 0x80); 0 when none starts there.
size_t utf8_sequence(const unsigned char *s, size_t n)
{
    // E2 82 AC is a three-byte sequence. C0, C1 or F5 and above as a first byte give 0.
    const unsigned char c = s[0];
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0; // no overlong form
        else if (c == 0xED)
            hi = 0x9F; // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90; // no overlong form
        else if (c == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Only the second byte has bounds that depend on the first; later bytes must be continuation
    // bytes 80 to BF. A sequence cut short by n gives 0.
    if (n < len || s[1] < lo || s[1] > hi)
        return 0;
    for (size_t k = 2; k < len; k++)
        if (s[k] < 0x80 || s[k] > 0xBF)
            return 0;
    return len;
}

} // namespace

bool next_word(const char *text, size_t len, size_t *at, size_t *start, size_t *n, word_rule rule)
{
    size_t i = *at;
    // *at is where the next call resumes. After the last word it is moved past the trailing blanks
    // and false is returned.
    while (i < len && is_blank(text[i]))
        i++;
    if (i >= len) {
        *at = i;
        return false;
    }
    // The first byte is the word's, a sign included.
    size_t j = i + 1;
    // With word_rule::blanks a word runs to the next blank. Under the other rule, "1.0-2.0 nan-3"
    // splits into "1.0", "-2.0", "nan" and "-3".
    if (rule == word_rule::blanks) {
        while (j < len && !is_blank(text[j]))
            j++;
    } else {
        // A sign begins the next number, unless it follows a letter: an
        // exponent's sign ("1.5e-05"), or one in text such as "1.0D+00",
        // which stays one word and is refused whole. After "nan" or "inf",
        // the only numbers that end with a letter, it begins the next one.
        while (j < len && !is_blank(text[j])
               && !(is_sign(text[j])
                    && (!is_letter(text[j - 1]) || special_form(text + i, j - i))))
            j++;
    }
    *start = i;
    *n = j - i;
    *at = j;
    return true;
}

std::vector<std::string> text_words(const std::string &line, word_rule rule)
{
    std::vector<std::string> words;
    size_t at = 0, start = 0, n = 0;
    // A blank line gives an empty vector; each word is copied out of line.
    while (next_word(line.data(), line.size(), &at, &start, &n, rule))
        words.push_back(line.substr(start, n));
    return words;
}

number_scan word_number(const char *s, size_t n, double *value)
{
    return convert_word(s, n, value, strtod);
}

number_scan word_number(const char *s, size_t n, float *value)
{
    return convert_word(s, n, value, strtof);
}

bool word_int32(const char *s, size_t n, int32_t *value)
{
    // The whole word must be an optional sign followed by digits: "", "+" and "12a" are refused.
    size_t i = n > 0 && is_sign(s[0]) ? 1 : 0;
    const bool neg = i == 1 && s[0] == '-';
    if (i == n)
        return false;
    int64_t v = 0;
    for (; i < n; i++) {
        if (!is_digit(s[i]))
            return false;
        v = v * 10 + (s[i] - '0');
        // Stopping once v passes 2147483648 keeps the 64-bit value from overflowing however many
        // digits follow. It still lets "-2147483648" through, while "2147483648" without a minus
        // is refused after the sign is applied.
        if (v > -static_cast<int64_t>(INT32_MIN))
            return false;
    }
    if (neg)
        v = -v;
    if (v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

const char *number_fault(number_scan scan)
{
    // nan, inf or an overflow give "is not a finite number"; anything else gives "is not a
    // number".
    return scan == number_scan::not_finite ? "is not a finite number" : "is not a number";
}

bool whole_double(const char *text, double *value)
{
    return whole_double(text, strlen(text), value);
}

bool whole_double(const std::string &text, double *value)
{
    return whole_double(text.data(), text.size(), value);
}

bool whole_int32(const char *text, int32_t *value)
{
    return whole_int32(text, strlen(text), value);
}

bool whole_int32(const std::string &text, int32_t *value)
{
    return whole_int32(text.data(), text.size(), value);
}

namespace {

// The word w[0..n) into field, as scan_field_word takes it. False, the
// field untouched, when it does not read.
bool word_field(const char *w, size_t n, const text_field &field)
{
    switch (field.kind) {
    case FIELD_DOUBLE:
        // not_finite still counts as read here, so "nan" or "inf" is stored; only a word that is
        // not a number fails.
        return word_number(w, n, static_cast<double *>(field.dst)) != number_scan::not_number;
    case FIELD_FLOAT:
        return word_number(w, n, static_cast<float *>(field.dst)) != number_scan::not_number;
    case FIELD_WORD:
        // A word field always reads, trimmed and cut to the field's size.
        copy_text_field(static_cast<char *>(field.dst), field.size, w, n);
        return true;
    default:
        break;
    }
    int32_t *dst = static_cast<int32_t *>(field.dst);
    if (word_int32(w, n, dst))
        return true;
    if (field.kind != FIELD_LEADING_INT32)
        return false;
    // Digits beyond the range: clamped, so that a count too large is refused
    // as one, never read as another.
    const size_t first = n > 0 && (w[0] == '+' || w[0] == '-') ? 1 : 0;
    if (first == n)
        return false;
    for (size_t i = first; i < n; i++)
        if (w[i] < '0' || w[i] > '9')
            return false;
    *dst = w[0] == '-' ? INT32_MIN : INT32_MAX;
    return true;
}

} // namespace

bool scan_field_word(const char **pos, const text_field &field)
{
    const char *text = *pos;
    size_t at = 0, start = 0, n = 0;
    // *pos moves past the word only when it reads; on failure it stays.
    if (!next_word(text, strlen(text), &at, &start, &n) || !word_field(text + start, n, field))
        return false;
    *pos = text + at;
    return true;
}

column_number number_at_column(const std::string &line, size_t col, const text_field &field)
{
    if (line.size() <= col)
        return column_number::absent;
    const char *text = line.data() + col;
    const size_t len = line.size() - col;
    size_t at = 0, start = 0, n = 0;
    if (!next_word(text, len, &at, &start, &n))
        return column_number::absent;
    size_t next = 0, next_n = 0;
    // A second word after the first makes the column not_whole even when the first would read. A
    // first word that does not read is also not_whole.
    if (next_word(text, len, &at, &next, &next_n) || !word_field(text + start, n, field))
        return column_number::not_whole;
    return column_number::read;
}

int scan_number_fields(const char *text, size_t len, const text_field *fields, int n,
                       std::string *bad)
{
    bad->clear();
    size_t at = 0, start = 0, wn = 0;
    for (int i = 0; i < n; i++) {
        // Running out of words returns i with *bad empty. A word that does not read returns i with
        // that word in *bad.
        if (!next_word(text, len, &at, &start, &wn, word_rule::number_columns))
            return i;
        const char *w = text + start;
        const bool ok = word_field(w, wn, fields[i]);
        if (!ok) {
            bad->assign(w, wn);
            return i;
        }
    }
    // Once all n fields have read, a leftover word goes into *bad while n is still returned. So a
    // result of n with a non-empty *bad means extra text on the line.
    if (next_word(text, len, &at, &start, &wn, word_rule::number_columns))
        bad->assign(text + start, wn);
    return n;
}

bool next_whole_double(const char **pos, double *value)
{
    const char *text = *pos;
    size_t at = 0, start = 0, n = 0;
    double v = 0.0;
    // Only a finite number is taken; on failure neither *value nor *pos changes.
    if (!next_word(text, strlen(text), &at, &start, &n)
        || word_number(text + start, n, &v) != number_scan::finite)
        return false;
    *value = v;
    *pos = text + at;
    return true;
}

std::string printable_text(const char *text, size_t len)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    std::string out;
    out.reserve(len);
    size_t i = 0;
    while (i < len) {
        const unsigned char c = s[i];
        // NUL becomes "\0" and tab is kept; other C0 controls and DEL become "\xhh". Each byte
        // outside valid UTF-8 is also shown as "\xhh", so every byte of the input appears in the
        // echo.
        if (c == 0) {
            out += "\\0";
            i++;
        } else if (c == '\\') {
            // Doubled, so that an escape in the echo always stands for a
            // byte: "\\x1b" is four characters of the text, "\x1b" an ESC.
            out += "\\\\";
            i++;
        } else if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                append_hex(out, c);
            else
                out.push_back(static_cast<char>(c));
            i++;
        } else if (const size_t n = utf8_sequence(s + i, len - i)) {
            // U+0080-U+009F, the C1 controls (0x9B is a terminal's CSI),
            // are the sequences C2 80 to C2 9F; U+FEFF, a byte-order mark,
            // shows nothing where it stands.
            const bool c1 = c == 0xC2 && s[i + 1] < 0xA0;
            const bool invisible = n == 3 && c == 0xEF && s[i + 1] == 0xBB && s[i + 2] == 0xBF;
            for (size_t k = 0; k < n; k++) {
                if (c1 || invisible)
                    append_hex(out, s[i + k]);
                else
                    out.push_back(static_cast<char>(s[i + k]));
            }
            i += n;
        } else {
            append_hex(out, c);
            i++;
        }
    }
    return out;
}

std::string printable_text(const char *text)
{
    return printable_text(text, strlen(text));
}

bool find_control_character(const char *text, size_t len, size_t *at, size_t *n)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < len) {
        const unsigned char c = s[i];
        size_t found = 0;
        size_t step = 1;
        // Unlike printable_text, a tab counts as a control here, as does every other byte below
        // 0x20 and DEL.
        if (c < 0x20 || c == 0x7f) {
            found = 1;
        } else if (c >= 0x80) {
            step = utf8_sequence(s + i, len - i);
            if (step == 0) {
                // A byte outside UTF-8: Latin-1 text, whose 0x80-0x9F are
                // the C1 controls.
                step = 1;
                found = c < 0xA0 ? 1 : 0;
            } else if (c == 0xC2 && s[i + 1] < 0xA0) {
                // C2 80 to C2 9F, a C1 control in UTF-8, is reported as its two bytes.
                found = 2;
            }
        }
        if (found > 0) {
            *at = i;
            *n = found;
            return true;
        }
        i += step;
    }
    return false;
}

std::string control_character_fault(const char *text)
{
    size_t at = 0, n = 0;
    if (!find_control_character(text, strlen(text), &at, &n))
        return "";
    std::string shown;
    for (size_t k = 0; k < n; k++)
        append_hex(shown, static_cast<unsigned char>(text[at + k]));
    // Byte positions count from 1, so "a" followed by ESC gives "(\x1b at byte 2)". The result is
    // empty when no control character is found.
    return "holds a control character (" + shown + " at byte " + std::to_string(at + 1) + ")";
}

bool is_utf8_text(const char *text, size_t len)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; i < len;) {
        // An empty text counts as UTF-8; one invalid or truncated sequence anywhere makes the
        // result false.
        if (s[i] < 0x80) {
            i++;
            continue;
        }
        const size_t n = utf8_sequence(s + i, len - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}
