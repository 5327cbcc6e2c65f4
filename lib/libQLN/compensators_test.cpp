/*
 * Tests of the two compensators: equal corners must leave a noise trace exactly as it was, and the
 * steady gain of a sine must match the analog response evaluated at the frequency that the
 * bilinear transform without prewarping maps onto it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "compensators.h"
#include "signal_checks.h"

namespace {

using cplx = std::complex<double>;
using dsp_test::steady_gain;

// The same damping as in QLN_compensateur_2, 1/sqrt(2).
const double kH = 0.7071067811865475;

// The analog frequency that the bilinear transform (without prewarping)
// maps onto f: (2/dt) tan(pi f dt), as i·omega.
cplx warped(double f, double dt)
{
    return cplx(0, 2 / dt * std::tan(M_PI * f * dt));
}

TEST(Compensators, EqualCornersLeaveTheTrace)
{
    for (int order : {1, 2}) {
        std::vector<float> x = dsp_test::noise(200, 8), orig = x;
        const int r = order == 1 ? QLN_compensateur_1(0, 200, 200, 0.3, 0.3, 0.05, x.data())
                                 : QLN_compensateur_2(0, 200, 200, 0.3, 0.3, 0.05, x.data());
        EXPECT_EQ(r, 1);
        // Exact equality of every float is required, not closeness.
        EXPECT_EQ(x, orig) << order;
    }
}

TEST(Compensators, GainsMatchTheAnalogResponseAtTheWarpedFrequency)
{
    const double dt = 0.05, f1 = 0.05, f2 = 1.0;
    const double w1 = 2 * M_PI * f1, w2 = 2 * M_PI * f2;
    // At f = 1.0 and dt = 0.05 the warped frequency is 40·tan(0.157) ≈ 6.336 rad/s, against 2π ≈
    // 6.283 unwarped, so the warp is large enough to be seen.
    for (double f : {0.1, 0.5, 1.0, 3.0}) {
        const cplx s = warped(f, dt);
        const double h2 = std::abs((s * s + 2 * kH * w2 * s + w2 * w2) / (s * s + 2 * kH * w1 * s + w1 * w1));
        const double h1 = std::abs((s + w2) / (s + w1));
        const double g2 = steady_gain(f, dt, 20000, 4000, [&](std::vector<float> &x) {
            QLN_compensateur_2(0, 20000, 20000, f1, f2, dt, x.data());
        });
        const double g1 = steady_gain(f, dt, 20000, 4000, [&](std::vector<float> &x) {
            QLN_compensateur_1(0, 20000, 20000, f1, f2, dt, x.data());
        });
        // The tolerance is relative, 1e-4 of the expected gain, since the gains differ widely
        // across frequencies.
        EXPECT_NEAR(g2, h2, 1e-4 * h2) << f;
        EXPECT_NEAR(g1, h1, 1e-4 * h1) << f;
    }
}

} // namespace
