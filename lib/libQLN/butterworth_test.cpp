#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "butterworth.h"
#include "signal_checks.h"

namespace {

using dsp_test::steady_gain;

const double kDt = 0.01, kFc = 5.0;

// |H| of the prewarped bilinear Butterworth filter of order n.
double closed_form(double f, int n, bool low)
{
    const double r = std::tan(M_PI * f * kDt) / std::tan(M_PI * kFc * kDt);
    return 1 / std::sqrt(1 + std::pow(low ? r : 1 / r, 2 * n));
}

TEST(Butterworth, MagnitudeMatchesBilinearClosedForm)
{
    for (int order : {2, 4, 6})
        for (bool low : {true, false})
            for (double f : {1.0, 2.5, 5.0, 10.0, 20.0}) {
                const double g = steady_gain(f, kDt, 6000, 2000, [&](std::vector<float> &x) {
                    const int n = static_cast<int>(x.size());
                    ASSERT_EQ((low ? QLN_low_pass : QLN_high_pass)(0, n, n, order, kFc, kDt, x.data()), 1);
                });
                EXPECT_NEAR(g, closed_form(f, order, low), 2e-5) << order << (low ? " low " : " high ") << f;
            }
}

// An odd order runs (order - 1)/2 sections whose dampings c still come from
// the given order: |H| = product of 1/sqrt((1 - r²)² + (2 c r)²).
TEST(Butterworth, OddOrderKeepsOnlyThePolePairs)
{
    for (double f : {2.5, 5.0, 10.0}) {
        const double g = steady_gain(f, kDt, 6000, 2000, [&](std::vector<float> &x) {
            const int n = static_cast<int>(x.size());
            QLN_low_pass(0, n, n, 5, kFc, kDt, x.data());
        });
        const double r = std::tan(M_PI * f * kDt) / std::tan(M_PI * kFc * kDt);
        double h = 1;
        for (int k = 1; k <= 2; k++) {
            const double c = std::cos((2 * k - 1) * M_PI / 10);
            h /= std::sqrt(std::pow(1 - r * r, 2) + std::pow(2 * c * r, 2));
        }
        EXPECT_NEAR(g, h, 2e-5) << f;
    }
    std::vector<float> x = dsp_test::noise(50, 4), orig = x;
    EXPECT_EQ(QLN_low_pass(0, 50, 50, 1, kFc, kDt, x.data()), 1);
    EXPECT_EQ(QLN_high_pass(0, 50, 50, 1, kFc, kDt, x.data()), 1);
    EXPECT_EQ(x, orig);
}

// A constant settles to itself through the low-pass and to 0 through the
// high-pass; the first two samples of the range are 0; samples outside the
// range stay. npts below end is a caller's slip the scratch must survive.
TEST(Butterworth, ConstantTraceAndRangeLimits)
{
    for (bool low : {true, false}) {
        std::vector<float> x(1010, 3.0f);
        ASSERT_EQ((low ? QLN_low_pass : QLN_high_pass)(5, 1005, 10, 4, kFc, kDt, x.data()), 1);
        EXPECT_EQ(x[4], 3.0f);
        EXPECT_EQ(x[5], 0.0f);
        EXPECT_EQ(x[6], 0.0f);
        EXPECT_NEAR(x[1004], low ? 3.0f : 0.0f, 1e-5);
        EXPECT_EQ(x[1005], 3.0f);
    }
    float one[] = {7.0f, 8.0f};
    EXPECT_EQ(QLN_low_pass(0, 1, 1, 2, kFc, kDt, one), 1);
    EXPECT_EQ(one[0], 0.0f);
    EXPECT_EQ(one[1], 8.0f);
}

} // namespace
