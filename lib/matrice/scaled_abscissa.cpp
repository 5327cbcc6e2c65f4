#include "scaled_abscissa.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// s with spread the power of two nearest sd (sd > 0 and finite; else 1),
// kept well inside the range where 2^e and 2^-e are both normal doubles.
scaled_abscissa with_spread(dReaL centre, dReaL sd)
{
    scaled_abscissa s;
    s.centre = centre;
    if (sd > 0.0 && std::isfinite(sd)) {
        int e = 0;
        const dReaL f = std::frexp(sd, &e); // sd = f 2^e, f in [0.5, 1)
        if (f < 0.70710678118654752440) // below sqrt(1/2): nearer 2^(e-1)
            e--;
        s.exponent = std::min(std::max(e, -1000), 1000);
    }
    s.spread = std::ldexp(1.0, s.exponent);
    s.inv_spread = std::ldexp(1.0, -s.exponent);
    return s;
}

} // namespace

scaled_abscissa scale_abscissa(int n, const dReaL *x)
{
    if (n < 1)
        return scaled_abscissa();
    // Each term divided first: no sum of finite abscissae overflows.
    const dReaL w = 1.0 / n;
    dReaL mean = 0.0;
    for (int i = 0; i < n; i++)
        mean += x[i] * w;
    if (!std::isfinite(mean))
        return scaled_abscissa();
    // Second pass: the distances from that mean, their sum correcting it
    // for the rounding of the first.
    dReaL sd = 0.0, ss = 0.0;
    for (int i = 0; i < n; i++) {
        const dReaL d = x[i] - mean;
        sd += d;
        ss += d * d;
    }
    const dReaL dn = n;
    const dReaL centre = std::isfinite(sd) ? mean + sd / dn : mean;
    if (std::isfinite(ss) && ss > 1e-290)
        return with_spread(centre, std::sqrt(std::max(ss - sd * sd / dn, 0.0) / dn));
    // Squares of the distances past the range of doubles, either way: the
    // largest distance stands for the spread.
    dReaL far = 0.0;
    for (int i = 0; i < n; i++)
        far = std::max(far, std::fabs(x[i] - mean));
    return with_spread(centre, far);
}

scaled_abscissa scale_index_range(int start, int end)
{
    const dReaL N = static_cast<dReaL>(end) - start;
    return with_spread(0.5 * (static_cast<dReaL>(start) + (end - 1)),
                       std::sqrt((N * N - 1.0) / 12.0));
}

void coefficients_in_x(int m, const scaled_abscissa &s, const dReaL *a, dReaL *c)
{
    // p(u) = sum a[j] u^j with u = v - t, v = x / spread, t = centre / spread:
    // q(v) = p(v - t) by repeated synthetic division, then c[k] = q[k] /
    // spread^k.
    std::vector<long double> q(a, a + m);
    const long double t = s.shift();
    for (int i = 0; i < m - 1; i++)
        for (int j = m - 2; j >= i; j--)
            q[j] -= t * q[j + 1];
    for (int k = 0; k < m; k++)
        c[k] = static_cast<dReaL>(std::ldexp(q[k], -k * s.exponent));
}

int errors_in_x(int m, const scaled_abscissa &s, mat cov, dReaL *err)
{
    // c[k] = spread^-k sum over j >= k of C(j, k) (-t)^(j-k) a[j].
    const long double t = s.shift();
    std::vector<long double> w(m);
    for (int k = 0; k < m; k++) {
        w[k] = 1.0L;
        for (int j = k + 1; j < m; j++)
            w[j] = w[j - 1] * (-t) * j / (j - k);
        long double var = 0.0L;
        for (int i = k; i < m; i++) {
            long double row = 0.0L;
            for (int j = k; j < m; j++)
                row += cov[i][j] * w[j];
            var += w[i] * row;
        }
        // A covariance is positive semi-definite: a variance below zero
        // says that its rounding has taken every digit, and is no error of 0.
        if (!(var >= 0.0L))
            return 0;
        err[k] = static_cast<dReaL>(std::ldexp(std::sqrt(var), -k * s.exponent));
    }
    return 1;
}

dReaL line_sums::cond() const
{
    // Eigenvalues of the normal matrix: the larger from its trace and
    // discriminant, the smaller as its determinant n D over the larger.
    const dReaL larger = 0.5 * (Suu + n + std::hypot(Suu - n, 2.0 * Su));
    return larger / std::sqrt(n * D());
}

dReaL line_sums::slope_error(const scaled_abscissa &s, dReaL sigma) const
{
    return sigma / std::sqrt(D()) * s.inv_spread;
}

dReaL line_sums::intercept_error(const scaled_abscissa &s, dReaL sigma) const
{
    const dReaL t = s.shift();
    // sum (u + t)^2: every term of sum (x / spread)^2 is positive.
    return std::sqrt((Suu + 2.0 * t * Su + n * t * t) / (n * D())) * sigma;
}
