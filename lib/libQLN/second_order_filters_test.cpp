#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "butterworth.h"
#include "captured_output.h"
#include "second_order_filters.h"
#include "signal_checks.h"

namespace {

using dsp_test::steady_gain;

// |A(z)| / |B(z)| at z = exp(i 2 pi f dt) for A = a0 + a1/z + a2/z²,
// B = 1 - b1/z - b2/z².
double section_gain(double a0, double a1, double a2, double b1, double b2, double f, double dt)
{
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * f * dt);
    return std::abs(a0 + a1 * z1 + a2 * z1 * z1) / std::abs(1.0 - b1 * z1 - b2 * z1 * z1);
}

// |H(i W)| of (e s² + 1) / (s² + 2 d s + 1), W the prewarped ratio f/fc.
double tavrel_gain(double f, double fc, double d, double e, double dt)
{
    const double W = std::tan(M_PI * f * dt) / std::tan(M_PI * fc * dt);
    return std::abs(1 - e * W * W) / std::abs(std::complex<double>(1 - W * W, 2 * d * W));
}

// With e = 0 and d = 1/sqrt(2) the section is the order-2 Butterworth
// low-pass; on a trace whose first two samples are 0 the outputs agree.
TEST(SecondOrderFilters, TavrelWithButterworthDampingIsButterworth)
{
    std::vector<float> a = dsp_test::noise(300, 9);
    a[0] = a[1] = 0.0f;
    std::vector<float> b = a;
    ASSERT_EQ(QLN_Tavrel_low_pass(0, 300, 300, 2.0, 0.7071067811865475, 0.0, 0.05, a.data()), 1);
    ASSERT_EQ(QLN_low_pass(0, 300, 300, 2, 2.0, 0.05, b.data()), 1);
    for (int i = 0; i < 300; i++)
        EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

TEST(SecondOrderFilters, TwoStageLowPassMatchesItsClosedForm)
{
    const double dt = 0.05;
    const double fc1 = 1 / (2 * M_PI * 2.49), fc2 = 1 / (2 * M_PI * 1.74);
    for (double f : {0.02, 0.05, 0.1, 0.2, 0.4}) {
        const double g = steady_gain(f, dt, 8000, 4000, [&](std::vector<float> &x) {
            const int n = static_cast<int>(x.size());
            ASSERT_EQ(QLN_call_Tavrel_low_pass(0, n, n, dt, x.data()), 1);
        });
        EXPECT_NEAR(g, tavrel_gain(f, fc1, 0.76, 0.15, dt) * tavrel_gain(f, fc2, 0.18, 0.0, dt), 2e-5) << f;
    }
    // Unit gain at zero frequency: a constant, passed through at the first
    // two samples, stays.
    std::vector<float> c(200, 2.5f);
    QLN_call_Tavrel_low_pass(0, 200, 200, dt, c.data());
    for (float v : c)
        EXPECT_NEAR(v, 2.5f, 1e-5);
}

TEST(SecondOrderFilters, NotchRemovesItsFrequency)
{
    const double dt = 0.01, f0 = 5.0, theta = 2 * M_PI * f0 * dt;
    std::vector<float> x = dsp_test::noise(40, 6), orig = x;
    EXPECT_EQ(QLN_rejecteur(0, 40, 40, 1, f0, dt, x.data()), 1);
    EXPECT_EQ(x, orig);
    // At f0 only the start-up transient remains, decaying as 0.99^n.
    std::vector<float> s(4000);
    for (int k = 0; k < 4000; k++)
        s[k] = static_cast<float>(std::sin(2 * M_PI * f0 * k * dt + 0.4));
    const float s0 = s[0], s1 = s[1];
    ASSERT_EQ(QLN_rejecteur(0, 4000, 4000, 2, f0, dt, s.data()), 1);
    EXPECT_EQ(s[0], s0);
    EXPECT_EQ(s[1], s1);
    for (int k = 3000; k < 4000; k++)
        EXPECT_NEAR(s[k], 0.0f, 1e-5) << k;
    for (double f : {1.0, 4.0, 6.0, 20.0}) {
        const double g = steady_gain(f, dt, 6000, 2000, [&](std::vector<float> &v) {
            QLN_rejecteur(0, 6000, 6000, 2, f0, dt, v.data());
        });
        EXPECT_NEAR(g, section_gain(1, -2 * std::cos(theta), 1, 2 * 0.99 * std::cos(theta), -0.99 * 0.99, f, dt),
                    2e-5 * std::max(1.0, g))
            << f;
    }
}

TEST(SecondOrderFilters, PolePedestalPrintsAndFilters)
{
    const double dt = 0.01, fc = 2.0;
    const double l0 = 0.02, eps = l0 * l0, ro0 = 1 - 5 * eps, ro1 = 1 - eps, th = 2 * M_PI * l0;
    std::vector<float> x(10, 1.0f);
    const std::string out = captured([&] { QLN_PolePedestal(0, 10, 10, 2, fc, dt, x.data()); });
    char expect[200];
    snprintf(expect, sizeof expect, "dFc :%f l0:%f epsi:%f  ro0:%f ro1:%f n1:%f n2:%f d1:%f d2:%f\n", fc, l0, eps,
             ro0, ro1, -2 * ro0 * std::cos(th), ro0 * ro0, 2 * ro1 * std::cos(th), -ro1 * ro1);
    EXPECT_EQ(out, expect);
    // Order 4 runs the section twice: the gain is squared.
    for (double f : {0.5, 2.0, 10.0}) {
        double g = 0;
        captured([&] {
            g = steady_gain(f, dt, 60000, 10000, [&](std::vector<float> &v) {
                QLN_PolePedestal(0, 60000, 60000, 4, fc, dt, v.data());
            });
        });
        const double h =
            section_gain(1, -2 * ro0 * std::cos(th), ro0 * ro0, 2 * ro1 * std::cos(th), -ro1 * ro1, f, dt);
        EXPECT_NEAR(g, h * h, 1e-4 * h * h) << f;
    }
}

} // namespace
