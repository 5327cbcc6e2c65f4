// The variable every least-squares fit works in: u = (x - centre) / spread,
// the abscissa shifted by its mean and divided by its spread. Powers and sums
// of x taken around zero lose the digits a fit needs once x lies far from
// zero (years, epoch seconds: a column of 2000^3, sums of x^2 near 1e18);
// those of u keep them. The fits solve in u, give their coefficients and
// errors back in x through the functions below, and compute fitted values
// from the polynomial in u.
#ifndef QLN_SCALED_ABSCISSA_H
#define QLN_SCALED_ABSCISSA_H

#include "mat_types.h"

struct scaled_abscissa {
    dReaL centre = 0.0;
    // spread = 2^exponent, the power of two nearest the standard deviation,
    // so that dividing by it (multiplying by inv_spread) is exact.
    int exponent = 0;
    dReaL spread = 1.0;
    dReaL inv_spread = 1.0;

    dReaL u(dReaL x) const { return (x - centre) * inv_spread; }
    // centre / spread: x / spread = u + shift.
    dReaL shift() const { return centre * inv_spread; }
    // The line y = a u + b as slope and intercept in x.
    dReaL slope_in_x(dReaL a) const { return a * inv_spread; }
    dReaL intercept_in_x(dReaL a, dReaL b) const { return b - a * shift(); }
};

// Of x[0..n): the mean, and the power of two nearest the standard deviation
// (nearest the largest distance from the mean when the squares of the
// distances leave the range of doubles); spread 1 when the abscissae are all
// equal or their distances are not finite, centre 0 as well when n < 1 or
// the mean is not finite.
scaled_abscissa scale_abscissa(int n, const dReaL *x);
// Of the indices start .. end - 1 (end > start), from their closed forms.
scaled_abscissa scale_index_range(int start, int end);

// c[0..m), the coefficients of powers of x, from a[0..m), those of powers
// of u: a Taylor shift carried in long double, then exact scalings by powers
// of two. The lower coefficients of a polynomial taken far from its points
// are sums of terms much larger than themselves; the long double keeps the
// shift's own rounding well below what the fit's rounding of a puts there.
void coefficients_in_x(int m, const scaled_abscissa &s, const dReaL *a, dReaL *c);
// err[0..m), the standard errors of c[0..m), from cov (m x m), the
// covariance of a: err[k]^2 is the k-th diagonal element of T cov T', T the
// linear map from a to c. The covariance, not each error alone, carries
// over: c[k] mixes the a[j] of j >= k, whose errors are correlated.
// Returns 1; 0 when a variance comes out negative or not a number (a
// covariance the rounding has spoilt): no error is then to be given.
int errors_in_x(int m, const scaled_abscissa &s, mat cov, dReaL *err);

// Sums of the least-squares line y = a u + b through points (u, y).
struct line_sums {
    dReaL n = 0.0, Su = 0.0, Sy = 0.0, Suu = 0.0, Suy = 0.0;

    void add(dReaL u, dReaL y)
    {
        n += 1.0;
        Su += u;
        Sy += y;
        Suu += u * u;
        Suy += u * y;
    }
    // Suu - Su^2 / n: n times the variance of u.
    dReaL D() const { return Suu - Su * Su / n; }
    dReaL slope() const { return (Suy - Su * Sy / n) / D(); }
    dReaL intercept(dReaL slope) const { return Sy / n - slope * Su / n; }
    // The condition number of the design [u, 1], the square root of that of
    // its normal matrix [[Suu, Su], [Su, n]]: not finite when D is 0.
    dReaL cond() const;
    // Standard errors of the slope and intercept in x (u of s) for the
    // residual standard deviation sigma; the intercept's is
    // sigma sqrt(sum (x / spread)^2 / (n D)).
    dReaL slope_error(const scaled_abscissa &s, dReaL sigma) const;
    dReaL intercept_error(const scaled_abscissa &s, dReaL sigma) const;
};

#endif
