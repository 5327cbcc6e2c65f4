#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analytic_signal.h"
#include "signal_checks.h"
#include "fft.h"

namespace {

TEST(AnalyticSignal, SpectrumDoublesLowerHalfAndClearsUpper)
{
    float re[8], im[8];
    for (int k = 0; k < 8; k++) {
        re[k] = static_cast<float>(k + 1);
        im[k] = static_cast<float>(-k);
    }
    QLN_sgn_analytique(8, re, im);
    for (int k = 0; k < 8; k++) {
        const float g = k < 4 ? 2.0f : k == 4 ? 1.0f : 0.0f;
        EXPECT_EQ(re[k], g * (k + 1)) << k;
        EXPECT_EQ(im[k], g * -k) << k;
    }
}

TEST(AnalyticSignal, EnvelopeOfZeroTraceIsZero)
{
    std::vector<float> x(20, 0.0f);
    ASSERT_EQ(QLN_Hilbert(2, 18, 0.1, x.data()), 1);
    for (float v : x)
        EXPECT_EQ(v, 0.0f);
}

// A slow Gaussian modulating a fast carrier: the envelope is the Gaussian.
TEST(AnalyticSignal, EnvelopeOfModulatedCarrier)
{
    const int start = 5, L = 500;
    const double dt = 0.5;
    std::vector<float> x(start + L + 5, 7.0f);
    auto g = [&](int k) { return std::exp(-std::pow((k - L / 2) / 40.0, 2)); };
    for (int k = 0; k < L; k++)
        x[start + k] = static_cast<float>(g(k) * std::cos(2 * M_PI * 0.4 * k * dt + 0.3));
    ASSERT_EQ(QLN_Hilbert(start, start + L, dt, x.data()), 1);
    for (int k = 0; k < L; k++)
        EXPECT_NEAR(x[start + k], g(k), 1e-5) << k;
    EXPECT_EQ(x[start - 1], 7.0f);
    EXPECT_EQ(x[start + L], 7.0f);
}

// The quadrature spectrum of a cosine is that of the sine of the same phase.
TEST(AnalyticSignal, QuadratureTurnsCosineIntoSine)
{
    const int N = 16;
    std::vector<float> re(N), im(N, 0.0f);
    for (int j = 0; j < N; j++)
        re[j] = static_cast<float>(std::cos(2 * M_PI * 3 * j / N + 0.7));
    QLN_fft(-1, N, 1.0, re.data(), im.data());
    Quadrature(re.data(), im.data(), N);
    QLN_fft(1, N, 1.0, re.data(), im.data());
    for (int j = 0; j < N; j++) {
        EXPECT_NEAR(re[j], std::sin(2 * M_PI * 3 * j / N + 0.7), 1e-6) << j;
        EXPECT_NEAR(im[j], 0.0, 1e-6) << j;
    }
}

TEST(AnalyticSignal, PhaseDifferencesWithoutUnwrapping)
{
    // Phases atan2(re, im): 0, pi/2, pi, then -pi/2 (a wrap of -2 pi).
    float re[] = {0, 1, 0, -1};
    float im[] = {1, 0, -1, 0};
    const double dt = 0.5;
    cal_freq_instant(4, dt, re, im);
    EXPECT_EQ(re[0], 0.0f);
    EXPECT_NEAR(re[1], 0.25 / (2 * dt) * 2, 1e-6);  // (pi/2) / (2 pi dt)
    EXPECT_NEAR(re[2], 0.5, 1e-6);
    EXPECT_NEAR(re[3], -1.5, 1e-6);  // (-pi/2 - pi) / (2 pi dt)
}

// Away from the ends, the instantaneous frequency of a tone is the tone's
// frequency, up to the phase wraps (f - 1/dt) that are not unwrapped.
TEST(AnalyticSignal, InstantaneousFrequencyOfATone)
{
    const int start = 3, L = 1000;
    const double dt = 0.1, f = 0.37;
    std::vector<float> x(start + L + 3, -2.0f);
    for (int k = 0; k < L; k++)
        x[start + k] = static_cast<float>(3.0 * std::sin(2 * M_PI * f * k * dt + 1.1));
    ASSERT_EQ(QLN_Freq_Instant(start, start + L, dt, x.data()), 1);
    int wraps = 0;
    for (int k = L / 5; k < 4 * L / 5; k++) {
        double v = x[start + k];
        if (v < 0) {
            v += 1.0 / dt;
            wraps++;
        }
        EXPECT_NEAR(v, f, 1e-3) << k;
    }
    // One wrap per period of the tone.
    EXPECT_NEAR(wraps, 0.6 * L * dt * f, 1.0);
    EXPECT_EQ(x[start - 1], -2.0f);
    EXPECT_EQ(x[start + L], -2.0f);
}

} // namespace
