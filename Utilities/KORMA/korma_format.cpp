#include "korma_format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Powers of ten held exactly by a double.
const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const uint64_t kIntPow10[] = {1,         10,         100,         1000,       10000,
                              100000,    1000000,    10000000,    100000000,  1000000000,
                              10000000000ull};

// Text built in a buffer of its own (on the stack), moved to the heap only
// when it outgrows it: a line formatted allocates nothing.
class short_text {
public:
    void append(const char *p, size_t n)
    {
        if (heap_ == nullptr && len_ + n <= sizeof buf_) {
            memcpy(buf_ + len_, p, n);
            len_ += n;
        } else {
            spill().append(p, n);
        }
    }
    void append(size_t n, char c)
    {
        if (heap_ == nullptr && len_ + n <= sizeof buf_) {
            memset(buf_ + len_, c, n);
            len_ += n;
        } else {
            spill().append(n, c);
        }
    }
    void push_back(char c) { append(&c, 1); }
    void clear()
    {
        len_ = 0;
        if (heap_ != nullptr)
            heap_->clear();
    }
    const char *data() const { return heap_ != nullptr ? heap_->data() : buf_; }
    size_t size() const { return heap_ != nullptr ? heap_->size() : len_; }
    short_text() = default;
    short_text(const short_text &) = delete;
    short_text &operator=(const short_text &) = delete;
    ~short_text() { delete heap_; }

private:
    std::string &spill()
    {
        if (heap_ == nullptr)
            heap_ = new std::string(buf_, len_);
        return *heap_;
    }
    char buf_[480];
    size_t len_ = 0;
    std::string *heap_ = nullptr;
};

// Appends text to out.
void put(std::string *out, const char *p, size_t n) { out->append(p, n); }
void put(short_text *out, const char *p, size_t n) { out->append(p, n); }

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

// Appends the `count` lowest decimal digits of n, zeros first.
template <typename Out>
void put_digits(Out *out, uint64_t n, int count)
{
    char d[24];
    for (int i = count - 1; i >= 0; i--) {
        d[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    out->append(d, static_cast<size_t>(count));
}

// Appends n in decimal.
template <typename Out>
void put_unsigned(Out *out, uint64_t n)
{
    char d[24];
    int i = 24;
    do {
        d[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    out->append(d + i, static_cast<size_t>(24 - i));
}

// |x| as %.<prec>f gives it (no sign), or false.
bool fixed_body(double a, int prec, short_text *body)
{
    uint64_t n = 0;
    if (prec > 9 || !round_scaled(a * kPow10[prec], &n))
        return false;
    put_unsigned(body, n / kIntPow10[prec]);
    if (prec > 0) {
        body->push_back('.');
        put_digits(body, n % kIntPow10[prec], prec);
    }
    return true;
}

// |x| as %.<prec>e (letter e or E) gives it (no sign), or false.
bool sci_body(double a, int prec, char letter, short_text *body)
{
    if (prec > 8)
        return false;
    int e = 0;
    uint64_t n = 0;
    if (a != 0.0) {
        if (!(a >= 1e-30 && a < 1e30))
            return false;
        uint64_t bits;
        memcpy(&bits, &a, sizeof bits);
        const int k = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
        // floor(log10(a)), or one less.
        e = k >= 0 ? (k * 78913) >> 18 : -((-k * 78913 + 262143) >> 18);
        const double top = kPow10[prec + 1];
        double y = scale(a, prec - e);
        if (y >= top)
            y = scale(a, prec - ++e);
        if (!(y >= kPow10[prec] && y < top) || !round_scaled(y, &n))
            return false;
        if (n == kIntPow10[prec + 1]) {
            n = kIntPow10[prec];
            e++;
        }
    }
    body->push_back(static_cast<char>('0' + n / kIntPow10[prec]));
    if (prec > 0) {
        body->push_back('.');
        put_digits(body, n % kIntPow10[prec], prec);
    }
    body->push_back(letter);
    body->push_back(e < 0 ? '-' : '+');
    put_digits(body, static_cast<uint64_t>(e < 0 ? -e : e), 2);
    return true;
}

// One conversion directive, from its '%' to its conversion letter.
struct directive {
    bool minus = false, plus = false, space = false, zero = false;
    int width = 0;
    int prec = -1;
    int longs = 0; // count of 'l'
    char conv = 0;
    const char *start = nullptr;
    size_t len = 0;
};

// Parses the directive at p (just after '%'); false for a form left to
// vsnprintf (a '#' or '\'' flag, '*', other length modifiers or
// conversions).
bool parse_directive(const char *p, directive *s)
{
    s->start = p - 1;
    for (;; p++) {
        if (*p == '-')
            s->minus = true;
        else if (*p == '+')
            s->plus = true;
        else if (*p == ' ')
            s->space = true;
        else if (*p == '0')
            s->zero = true;
        else
            break;
    }
    while (*p >= '0' && *p <= '9') {
        if (s->width > 100000)
            return false;
        s->width = s->width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
        p++;
        s->prec = 0;
        while (*p >= '0' && *p <= '9') {
            if (s->prec > 100000)
                return false;
            s->prec = s->prec * 10 + (*p++ - '0');
        }
    }
    while (*p == 'l' && s->longs < 2) {
        s->longs++;
        p++;
    }
    s->conv = *p;
    switch (*p) {
    case 'd':
    case 'i':
        break;
    case 'f':
    case 'e':
    case 'E':
        if (s->longs > 1)
            return false;
        break;
    case 's':
    case 'c':
        if (s->longs != 0)
            return false;
        break;
    default:
        return false;
    }
    s->len = static_cast<size_t>(p + 1 - s->start);
    return true;
}

// Appends one conversion given by snprintf with the directive's own text.
template <typename Out, typename T>
void by_snprintf(Out *out, const directive &s, T value)
{
    char text[64];
    const size_t n = s.len < sizeof text ? s.len : sizeof text - 1;
    memcpy(text, s.start, n);
    text[n] = '\0';
    char small[128];
    const int len = snprintf(small, sizeof small, text, value);
    if (len < 0)
        return;
    if (static_cast<size_t>(len) < sizeof small) {
        put(out, small, static_cast<size_t>(len));
        return;
    }
    std::string whole(static_cast<size_t>(len) + 1, '\0');
    snprintf(&whole[0], whole.size(), text, value);
    put(out, whole.data(), static_cast<size_t>(len));
}

// Appends sign + body padded to the directive's width (zeros after the sign for
// a number with the '0' flag, else blanks; on the right with '-').
template <typename Out>
void put_padded(Out *out, const directive &s, char sign, const short_text &body, bool number)
{
    const size_t len = body.size() + (sign != 0 ? 1 : 0);
    const size_t pad = static_cast<size_t>(s.width) > len ? static_cast<size_t>(s.width) - len : 0;
    if (!s.minus && !(s.zero && number))
        out->append(pad, ' ');
    if (sign != 0)
        out->push_back(sign);
    if (!s.minus && s.zero && number)
        out->append(pad, '0');
    put(out, body.data(), body.size());
    if (s.minus)
        out->append(pad, ' ');
}

char sign_of(const directive &s, bool negative)
{
    return negative ? '-' : s.plus ? '+' : s.space ? ' ' : 0;
}

// True when every directive of format is one this formatter reads.
bool all_known(const char *format)
{
    for (const char *p = format; *p != '\0'; p++) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        directive s;
        if (!parse_directive(p + 1, &s))
            return false;
        p = s.start + s.len - 1;
    }
    return true;
}

// The formatted text appended to out.
template <typename Out>
void format_to(Out *out, const char *format, va_list ap)
{
    if (!all_known(format)) {
        va_list again;
        va_copy(again, ap);
        char small[256];
        const int len = vsnprintf(small, sizeof small, format, ap);
        if (len >= 0 && static_cast<size_t>(len) < sizeof small) {
            put(out, small, static_cast<size_t>(len));
        } else if (len > 0) {
            std::string whole(static_cast<size_t>(len) + 1, '\0');
            vsnprintf(&whole[0], whole.size(), format, again);
            put(out, whole.data(), static_cast<size_t>(len));
        }
        va_end(again);
        return;
    }
    short_text body;
    for (const char *p = format; *p != '\0';) {
        if (*p != '%') {
            const char *q = strchr(p, '%');
            const size_t n = q != nullptr ? static_cast<size_t>(q - p) : strlen(p);
            put(out, p, n);
            p += n;
            continue;
        }
        if (p[1] == '%') {
            out->push_back('%');
            p += 2;
            continue;
        }
        directive s;
        parse_directive(p + 1, &s);
        p = s.start + s.len;
        body.clear();
        switch (s.conv) {
        case 'd':
        case 'i': {
            const long long v = s.longs == 0   ? va_arg(ap, int)
                                : s.longs == 1 ? va_arg(ap, long)
                                               : va_arg(ap, long long);
            if (s.prec >= 0) {
                if (s.longs == 0)
                    by_snprintf(out, s, static_cast<int>(v));
                else if (s.longs == 1)
                    by_snprintf(out, s, static_cast<long>(v));
                else
                    by_snprintf(out, s, v);
                break;
            }
            const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            put_unsigned(&body, mag);
            put_padded(out, s, sign_of(s, v < 0), body, true);
            break;
        }
        case 'f':
        case 'e':
        case 'E': {
            const double v = va_arg(ap, double);
            const int prec = s.prec < 0 ? 6 : s.prec;
            const double a = std::fabs(v);
            const bool done = std::isfinite(v) && (s.conv == 'f' ? fixed_body(a, prec, &body)
                                                                 : sci_body(a, prec, s.conv, &body));
            if (done)
                put_padded(out, s, sign_of(s, std::signbit(v)), body, true);
            else
                by_snprintf(out, s, v);
            break;
        }
        case 's': {
            const char *v = va_arg(ap, const char *);
            if (s.prec >= 0 || s.zero || v == nullptr) {
                by_snprintf(out, s, v);
                break;
            }
            body.append(v, strlen(v));
            put_padded(out, s, 0, body, false);
            break;
        }
        case 'c': {
            const int v = va_arg(ap, int);
            if (s.zero || s.prec >= 0) {
                by_snprintf(out, s, v);
                break;
            }
            body.push_back(static_cast<char>(v));
            put_padded(out, s, 0, body, false);
            break;
        }
        }
    }
}

} // namespace

void format_appendv(std::string *out, const char *format, va_list ap)
{
    format_to(out, format, ap);
}

void format_append(std::string *out, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    format_appendv(out, format, ap);
    va_end(ap);
}

namespace {

void write_formatted(FILE *f, const char *format, va_list ap)
{
    short_text text;
    format_to(&text, format, ap);
    fwrite(text.data(), 1, text.size(), f);
}

} // namespace

void format_file(FILE *f, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    write_formatted(f, format, ap);
    va_end(ap);
}

void format_stdout(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    write_formatted(stdout, format, ap);
    va_end(ap);
}
