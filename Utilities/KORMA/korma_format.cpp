/*
 * Formats printf-style text for the conversions %d, %i, %s, %c, %f, %e and %E. It appends the
 * result to a std::string, or builds it in a stack buffer that is written with one fwrite.
 * format_to first scans the whole format with all_known, and a single directive it cannot read
 * sends the entire call to vsnprintf. Otherwise it copies literal runs, turns %% into '%', builds
 * each conversion's digits or text in a reused short_text body, and writes it with sign and width
 * through put_padded. Integer precision, string precision or the '0' flag, null strings, and
 * doubles that cannot be placed go one directive at a time through by_snprintf.
 */
#include "korma_format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "text_fields.h"

namespace {

// Text built in a buffer of its own (on the stack), moved to the heap only
// when it outgrows it: a line formatted allocates nothing.
class short_text {
public:
    void append(const char *p, size_t n)
    {
        // Once heap_ exists, every append goes there, so the text never splits between buf_ and
        // the heap; buf_ is filled up to its exact 480 bytes.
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
        // heap_ is kept after a clear, so a body that once spilled stays on the heap from then on;
        // len_ is reset for the stack case.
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
        // Copies what buf_ holds so far into the new string, so the text stays in order.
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

// Appends n in decimal.
template <typename Out>
void put_unsigned(Out *out, uint64_t n)
{
    // 24 bytes hold the 20 digits of the largest uint64_t. Digits are written from the end: 305
    // puts '5', '0', '3' at d[23], d[22], d[21], i ends at 21, and three bytes are appended. The
    // do-while makes 0 print as "0".
    char d[24];
    int i = 24;
    do {
        d[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    out->append(d + i, static_cast<size_t>(24 - i));
}

// |x| as %.<prec>f or %.<prec>e (letter e or E) gives it (no sign), or
// false when the library cannot place its digits exactly.
bool digits_body(double a, int prec, char conv, short_text *body)
{
    char digits[32];
    const int n = conv == 'f' ? fixed_digits(digits, a, prec) : sci_digits(digits, a, prec, conv);
    // A negative count from fixed_digits or sci_digits means failure, and the caller then hands
    // the value to snprintf.
    if (n < 0)
        return false;
    body->append(digits, static_cast<size_t>(n));
    return true;
}

// One conversion directive, from its '%' to its conversion letter.
struct directive {
    bool minus = false, plus = false, space = false, zero = false;
    int width = 0;
    // -1 means no '.' was given; a bare '.' gives 0, as printf reads it.
    int prec = -1;
    int longs = 0; // count of 'l'
    char conv = 0;
    // start points at the '%' and len counts up to and including the conversion letter, so
    // together they are the directive's own text for by_snprintf.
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
        // Stopping once width passes 100000 keeps the int from overflowing; such a width is left
        // to vsnprintf.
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
    // At most two 'l's are taken; a third is read as the conversion letter and refused by the
    // switch.
    while (*p == 'l' && s->longs < 2) {
        s->longs++;
        p++;
    }
    // A '\0' here (a format ending in '%' or in flags) falls to default and is refused, so the
    // scan never reads past the terminator.
    s->conv = *p;
    switch (*p) {
    case 'd':
    case 'i':
        break;
    case 'f':
    case 'e':
    case 'E':
        // '%lf' is read as '%f' because both take a double; '%llf' is refused.
        if (s->longs > 1)
            return false;
        break;
    case 's':
    case 'c':
        // %ls and %lc take wide arguments, so any 'l' is refused here.
        if (s->longs != 0)
            return false;
        break;
    default:
        return false;
    }
    // For "%-8.2f", start is the '%', p ends on 'f', and len is 6.
    s->len = static_cast<size_t>(p + 1 - s->start);
    return true;
}

// Appends one conversion given by snprintf with the directive's own text.
template <typename Out, typename T>
void by_snprintf(Out *out, const directive &s, T value)
{
    char text[64];
    // The single directive becomes a complete NUL-terminated format for one value.
    const size_t n = s.len < sizeof text ? s.len : sizeof text - 1;
    memcpy(text, s.start, n);
    text[n] = '\0';
    char small[128];
    // The first try goes into 128 bytes. A longer result is formatted again into a string sized
    // from the returned length, and a negative return appends nothing.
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
    // Blanks go before the sign and zeros after it, and '-' overrides '0'. With sign '-', body
    // "7.2" and width 5, len is 4 and pad is 1, giving "-07.2" with the '0' flag and " -7.2"
    // without it.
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
    // A negative value always shows '-'; otherwise '+' wins over ' ', as in printf.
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
        // Leaves p on the conversion letter, so the loop's p++ steps past the directive.
        p = s.start + s.len - 1;
    }
    return true;
}

// The formatted text appended to out.
template <typename Out>
void format_to(Out *out, const char *format, va_list ap)
{
    // The choice is made for the whole format, so native and library conversions never share one
    // va_list in a call.
    if (!all_known(format)) {
        va_list again;
        // The copy is taken before ap is read, because the second vsnprintf, for output over 255
        // bytes, must start again from the first argument.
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
        // The result is not checked because all_known already accepted every directive.
        parse_directive(p + 1, &s);
        p = s.start + s.len;
        body.clear();
        switch (s.conv) {
        case 'd':
        case 'i': {
            // Each length modifier reads the type the caller passed, then the value is widened to
            // long long.
            const long long v = s.longs == 0   ? va_arg(ap, int)
                                : s.longs == 1 ? va_arg(ap, long)
                                               : va_arg(ap, long long);
            if (s.prec >= 0) {
                // The value is cast back to its original type so that snprintf's argument matches
                // the length modifier.
                if (s.longs == 0)
                    by_snprintf(out, s, static_cast<int>(v));
                else if (s.longs == 1)
                    by_snprintf(out, s, static_cast<long>(v));
                else
                    by_snprintf(out, s, v);
                break;
            }
            // Negating in uint64_t gives the magnitude even for LLONG_MIN, where -v would
            // overflow: it yields 9223372036854775808.
            const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            put_unsigned(&body, mag);
            put_padded(out, s, sign_of(s, v < 0), body, true);
            break;
        }
        case 'f':
        case 'e':
        case 'E': {
            const double v = va_arg(ap, double);
            // No precision means 6, printf's default for f and e.
            const int prec = s.prec < 0 ? 6 : s.prec;
            const double a = std::fabs(v);
            // isfinite short-circuits, so nan and inf never reach digits_body. signbit keeps the
            // '-' of -0.0, which printf prints as "-0.000000".
            const bool done = std::isfinite(v) && digits_body(a, prec, s.conv, &body);
            if (done)
                put_padded(out, s, sign_of(s, std::signbit(v)), body, true);
            else
                by_snprintf(out, s, v);
            break;
        }
        case 's': {
            const char *v = va_arg(ap, const char *);
            // A precision may cut the string; it, the '0' flag and a null pointer are all left to
            // the library.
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
    // Lines up to 480 bytes are built without allocating, then written with one fwrite.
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
