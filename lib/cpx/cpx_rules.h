// Rules shared by the float and the double families (not part of the
// public interface). Every component is formed in double and rounded once to
// the field type of C when it is stored; for dcpx the rounding is exact.
#ifndef QLN_CPX_RULES_H
#define QLN_CPX_RULES_H

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cpx_rules {

template <typename C>
using field = decltype(C::re);

template <typename C>
C make(double re, double im)
{
    return C{static_cast<field<C>>(re), static_cast<field<C>>(im)};
}

// re² + im² in double, without hypot: callers compare it with exact zero.
template <typename C>
double mod2(C z)
{
    const double re = z.re, im = z.im;
    return re * re + im * im;
}

template <typename C>
field<C> mod(C z)
{
    return static_cast<field<C>>(std::sqrt(mod2(z)));
}

template <typename C>
field<C> arg(C z)
{
    if (mod(z) == 0)
        return 0;
    return static_cast<field<C>>(std::atan2(static_cast<double>(z.im), static_cast<double>(z.re)));
}

template <typename C>
C con(C z)
{
    return C{z.re, -z.im};
}

// 1/z = conj(z)/|z|²; a squared modulus that is zero once rounded to the
// field type is reported and z comes back unchanged.
template <typename C>
C inv(C z)
{
    const double m = mod2(z);
    if (static_cast<field<C>>(m) == 0) {
        printf("Total Fatal Error : Complex Module is Null \n");
        return z;
    }
    return make<C>(z.re / m, -z.im / m);
}

template <typename C>
C add(C a, C b)
{
    return make<C>(static_cast<double>(a.re) + b.re, static_cast<double>(a.im) + b.im);
}

template <typename C>
C sub(C a, C b)
{
    return make<C>(static_cast<double>(a.re) - b.re, static_cast<double>(a.im) - b.im);
}

template <typename C>
C mul(C a, C b)
{
    const double ar = a.re, ai = a.im, br = b.re, bi = b.im;
    return make<C>(ar * br - ai * bi, ar * bi + ai * br);
}

// a/b as a product with the reciprocal, so a zero divisor gives its
// message and a product with zero.
template <typename C>
C div(C a, C b)
{
    return mul(a, inv(b));
}

// The scalar is of the field type: for the float family a divisor that
// is zero as a float is zero.
template <typename C>
C mul_scal(C z, field<C> s)
{
    return make<C>(static_cast<double>(z.re) * s, static_cast<double>(z.im) * s);
}

// Multiplication by 1/s rounded to the field type; s == 0 ends the process.
template <typename C>
C div_scal(C z, field<C> s, const char *message)
{
    if (s == 0) {
        printf("%s", message);
        exit(-1);
    }
    return mul_scal(z, static_cast<field<C>>(1.0 / static_cast<double>(s)));
}

template <typename C>
C exp_scal(field<C> angle)
{
    const double a = angle;
    return make<C>(std::cos(a), std::sin(a));
}

} // namespace cpx_rules

#endif
