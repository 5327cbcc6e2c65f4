#include "plain_decimal.h"

#include <cfloat>

namespace {

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten held exactly by a double.
const double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// And by a float.
const float kExactPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

} // namespace

number_form scan_plain_decimal(const char *s, size_t len, bool final, plain_decimal *d)
{
    size_t i = 0;
    const bool neg = i < len && s[i] == '-';
    if (neg)
        i++;
    uint64_t m = 0;
    const size_t int_start = i;
    while (i < len && is_digit(s[i]))
        m = m * 10 + static_cast<uint64_t>(s[i++] - '0');
    const size_t n_int = i - int_start;
    size_t n_frac = 0;
    if (i < len && s[i] == '.') {
        const size_t frac_start = ++i;
        while (i < len && is_digit(s[i]))
            m = m * 10 + static_cast<uint64_t>(s[i++] - '0');
        n_frac = i - frac_start;
    }
    long e = 0;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        const bool e_neg = i < len && s[i] == '-';
        if (i < len && (s[i] == '+' || s[i] == '-'))
            i++;
        const size_t exp_start = i;
        while (i < len && is_digit(s[i])) {
            if (e < 100000)
                e = e * 10 + (s[i] - '0');
            i++;
        }
        if (i == exp_start && (i < len || final))
            return number_form::other;
        if (e_neg)
            e = -e;
    }
    if (i == len && !final)
        return number_form::cut;
    if (n_int == 0 || (i < len && !is_space(s[i])))
        return number_form::other;
    d->digits = m;
    d->count = n_int + n_frac > 19 ? 20 : static_cast<int>(n_int + n_frac);
    d->exp10 = static_cast<int>(e - static_cast<long>(n_frac));
    d->neg = neg;
    d->used = i;
    return number_form::plain;
}

namespace {

// d as a T when its digits (at most 2^mantissa_bits) and its power of ten
// (in pow10) are both exact in T: one product or quotient, rounded once.
template <typename T, int N>
bool exact_value(const plain_decimal &d, int mantissa_bits, const T (&pow10)[N], T *value)
{
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
    // Products and quotients carried in a wider format (x87) are rounded
    // twice, to it and then to T, which strtod and strtof never do.
    (void)d;
    (void)mantissa_bits;
    (void)pow10;
    (void)value;
    return false;
#else
    if (d.count > 19 || d.digits > (uint64_t(1) << mantissa_bits) || d.exp10 <= -N
        || d.exp10 >= N)
        return false;
    T v = static_cast<T>(d.digits);
    v = d.exp10 >= 0 ? v * pow10[d.exp10] : v / pow10[-d.exp10];
    *value = d.neg ? -v : v;
    return true;
#endif
}

} // namespace

bool exact_decimal_value(const plain_decimal &d, double *value)
{
    return exact_value(d, 53, kExactPow10, value);
}

bool exact_float_value(const plain_decimal &d, float *value)
{
    return exact_value(d, 24, kExactPow10f, value);
}
