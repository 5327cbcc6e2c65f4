/*
 * Checks the integrators and derivators by the text they print and by their measured gain on
 * sines. The reference table pairs sample intervals with the nu0 each should select and the nu0/c1
 * text printed for it. The gain tests compare the steady amplitude at the calibration frequency
 * with the ideal operator's gain to a relative 1e-5. A short trace test pins the exact values of
 * the trapezoid and of the difference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "captured_output.h"
#include "integrators.h"
#include "signal_checks.h"

namespace {

using dsp_test::steady_gain;

struct Reference {
    double dt, nu0;
    const char *line;
};

const Reference kReferences[] = {
    {0.01, 1.0, "nu0: 1.000000 c1:0.159155"},   {0.1, 1.0, "nu0: 1.000000 c1:0.159155"},
    {0.25, 0.05, "nu0: 0.050000 c1:3.183099"},  {1.0, 0.05, "nu0: 0.050000 c1:3.183099"},
    {10.0, 0.025, "nu0: 0.025000 c1:6.366198"},
};

// Runs apply on a sine of frequency f and returns the steady gain; what the
// routine prints is discarded. 40 periods, the last 20 measured.
template <typename Apply>
double gain_at(double f, double dt, Apply apply)
{
    // This is samples per period. For example, f 0.05 with dt 1 gives 20, so 800 samples with 400
    // measured, while nu0 0.025 at dt 10 gives only 4 per period.
    const int per = static_cast<int>(std::lround(1 / (f * dt)));
    double g = 0;
    captured([&] { g = steady_gain(f, dt, 40 * per, 20 * per, apply); });
    return g;
}

TEST(Integrators, ReferenceFrequencyAndCalibratedGain)
{
    for (const auto &r : kReferences) {
        std::vector<float> x(4, 1.0f);
        const std::string out = captured([&] { QLN_rectang_integrator(0, 4, 4, r.dt, x.data()); });
        // rfind at position 0 only finds a match at the start, so this checks that the output
        // begins with the expected text.
        EXPECT_EQ(out.rfind(std::string("integrator_rectang. ") + r.line + " alfa:", 0), 0u) << out;
        const double c1 = 1 / (2 * M_PI * r.nu0);
        EXPECT_NEAR(gain_at(r.nu0, r.dt,
                            [&](std::vector<float> &v) {
                                const int n = static_cast<int>(v.size());
                                QLN_rectang_integrator(0, n, n, r.dt, v.data());
                            }),
                    c1, 1e-5 * c1)
            << r.dt;
        // A corner at a fifth of nu0 puts the calibration frequency inside the integrating band.
        const double fc = 0.2 * r.nu0;
        const std::string out1 = captured([&] { QLN_integrator_Fc(0, 4, 4, fc, r.dt, x.data()); });
        char head[80];
        // Both printed lines are checked as one head, since the dt/fc line comes first.
        snprintf(head, sizeof head, " dt: %f dFc:%f\nintegrator_1 ", r.dt, fc);
        EXPECT_EQ(out1.rfind(std::string(head) + r.line + " alfa:", 0), 0u) << out1;
        EXPECT_NEAR(gain_at(r.nu0, r.dt,
                            [&](std::vector<float> &v) {
                                const int n = static_cast<int>(v.size());
                                QLN_integrator_Fc(0, n, n, fc, r.dt, v.data());
                            }),
                    c1, 1e-5 * c1)
            << r.dt;
    }
}

TEST(Integrators, DerivatorsHaveTheIdealGainAtTwentySeconds)
{
    const double c1 = 2 * M_PI * 0.05;
    for (double dt : {0.01, 0.1, 1.0}) {
        EXPECT_NEAR(gain_at(0.05, dt,
                            [&](std::vector<float> &v) {
                                const int n = static_cast<int>(v.size());
                                QLN_rectang_derivator(0, n, n, dt, v.data());
                            }),
                    c1, 1e-5 * c1)
            << dt;
        EXPECT_NEAR(gain_at(0.05, dt,
                            [&](std::vector<float> &v) {
                                const int n = static_cast<int>(v.size());
                                // A corner at 0.2/dt is a fifth of the sampling rate, which lies
                                // above 0.05 Hz for each dt tried.
                                QLN_derivator_dFc(0.2 / dt, 0, n, n, dt, v.data());
                            }),
                    c1, 1e-5 * c1)
            << dt;
    }
}

TEST(Integrators, TrapezoidAndDifferenceOfAConstant)
{
    std::vector<float> x(8, 1.0f);
    // Only [1,7) is filtered: x[1] passes through, and x[0] and x[7] keep their 1.
    ASSERT_EQ(QLN_trapez_Integrator(1, 7, 8, 1.0, x.data()), 1);
    const std::vector<float> ramp = {1, 1, 2, 3, 4, 5, 6, 1};
    EXPECT_EQ(x, ramp);
    std::vector<float> d(6, 4.0f);
    ASSERT_EQ(QLN_rectang_derivator(0, 6, 6, 0.5, d.data()), 1);
    // The first sample keeps its 4, and the scaled difference of a constant is zero.
    const std::vector<float> diff = {4, 0, 0, 0, 0, 0};
    EXPECT_EQ(d, diff);
}

} // namespace
