#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "matrice.h"

namespace {

TEST(ScaledAbscissa, MeanAndPowerOfTwoSpread)
{
    const struct {
        std::vector<double> x;
        double centre;
        int exponent;
    } cases[] = {
        // Standard deviation sqrt(8.25) = 2.87: nearer 4 than 2.
        {{1.3e9, 1.3e9 + 1, 1.3e9 + 2, 1.3e9 + 3, 1.3e9 + 4, 1.3e9 + 5, 1.3e9 + 6, 1.3e9 + 7,
          1.3e9 + 8, 1.3e9 + 9},
         1.3e9 + 4.5, 2},
        {{-3, 3}, 0, 2},             // 3 = 2^1.58: nearer 4
        {{2000, 2000.5}, 2000.25, -2}, // 0.25 exactly
        {{7, 7, 7}, 7, 0},           // no spread: 1
        {{}, 0, 0},
        // Distances whose squares overflow: the largest stands for the spread.
        {{-1e200, 1e200}, 0, 664},
    };
    for (const auto &c : cases) {
        const scaled_abscissa s = scale_abscissa(int(c.x.size()), c.x.data());
        EXPECT_EQ(s.centre, c.centre);
        EXPECT_EQ(s.exponent, c.exponent);
        EXPECT_EQ(s.spread, std::ldexp(1.0, c.exponent));
        EXPECT_EQ(s.spread * s.inv_spread, 1.0);
    }
    // The closed forms of an index range agree with the indices themselves.
    for (const auto &r : {std::make_pair(0, 1), std::make_pair(0, 2), std::make_pair(10, 13),
                          std::make_pair(1 << 20, (1 << 20) + 1000)}) {
        std::vector<double> i;
        for (int k = r.first; k < r.second; k++)
            i.push_back(k);
        const scaled_abscissa a = scale_index_range(r.first, r.second);
        const scaled_abscissa b = scale_abscissa(int(i.size()), i.data());
        EXPECT_EQ(a.centre, b.centre) << r.first;
        EXPECT_EQ(a.exponent, b.exponent) << r.first;
    }
}

// u = (x - 1.3e9) / 4, so t = centre / spread = 3.25e8, and a holds the
// coefficients of (u + t)^3 = (x / 4)^3 as doubles: in x every lower
// coefficient is a cancellation of terms near t^3 = 3.4e25, which leaves
// only the rounding of a[0] to a double. Exact answers from fractions
// (lib/matrice/fit_references.py).
scaled_abscissa epoch_scale()
{
    scaled_abscissa s;
    s.centre = 1.3e9;
    s.exponent = 2;
    s.spread = 4.0;
    s.inv_spread = 0.25;
    return s;
}

TEST(ScaledAbscissa, CoefficientsInXKeepTheirDigits)
{
    const scaled_abscissa s = epoch_scale();
    const double t = 325000000.0;
    const double a[4] = {t * t * t, 3 * t * t, 3 * t, 1};
    const double want[4] = {-1523843072, 0, 0, 0.015625};
    double c[4];
    coefficients_in_x(4, s, a, c);
    // The shift rounds each step to long double: its error is a few units
    // of that precision times the sum of the magnitudes of the terms of
    // c[k]; then c[k] is rounded to a double. (In double the same shift
    // gives 0 for c[0], which is -1.5e9.)
    const long double eps = std::numeric_limits<long double>::epsilon();
    const double binom[4][4] = {{1, 1, 1, 1}, {0, 1, 2, 3}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    for (int k = 0; k < 4; k++) {
        long double terms = 0;
        for (int j = k; j < 4; j++)
            terms += std::fabs(a[j]) * binom[k][j] * std::pow((long double)t, j - k);
        terms = std::ldexp(terms, -2 * k);
        const double room = double(8 * eps * terms) + std::fabs(want[k]) * DBL_EPSILON;
        EXPECT_NEAR(c[k], want[k], room) << k;
    }
}

TEST(ScaledAbscissa, ErrorsInXFromTheCovariance)
{
    const scaled_abscissa s = epoch_scale();
    double rows[4][4] = {{4, 1, -0.5, 0.25}, {1, 3, 0.5, -0.125}, {-0.5, 0.5, 2, 0.25},
                         {0.25, -0.125, 0.25, 1}};
    double *cov[4] = {rows[0], rows[1], rows[2], rows[3]};
    // The square roots of the diagonal of T cov T', exact from fractions.
    const double want[4] = {3.4328124973593749e+25, 79218749959375008, 60937499.984375,
                            0.015625};
    double err[4];
    errors_in_x(4, s, cov, err);
    // A positive definite quadratic form (condition number under 10) summed
    // in long double: the square root of it, rounded to a double, is within
    // an ulp or two.
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(err[k], want[k], 4 * DBL_EPSILON * want[k]) << k;
}

} // namespace
