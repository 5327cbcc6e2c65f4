/*
 * Checks the per-bin attenuation factor, that a real trace's spectrum keeps a real inverse, and
 * that applying then removing attenuation restores the trace and the samples around the range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "attenuation.h"
#include "signal_checks.h"
#include "fft.h"

namespace {

TEST(Attenuation, FactorPerBinMirrorsPositiveFrequencies)
{
    const int N = 16;
    // With f_k = k / (N dt) = k/8, pi (k/8) · 100 / (50 · 4) reduces to e_k.
    const double dt = 0.5, r = 100, v = 4, Q = 50;  // e_k = pi k / 16
    for (int sign : {-1, 1}) {
        std::vector<float> re(N, 1.0f), im(N, 0.5f);
        QLN_anelastic_fct_sismic(sign, N, r, Q, v, dt, re.data(), im.data());
        for (int k = 0; k < N; k++) {
            // Bin 8 is skipped by the code, so its expected gain is 1; bins 9..15 take the gain of
            // bin 16 - k.
            const int kp = k <= N / 2 ? k : N - k;
            const double g = k == N / 2 ? 1.0 : std::exp(sign * M_PI * kp / 16.0);
            EXPECT_FLOAT_EQ(re[k], static_cast<float>(g)) << sign << " " << k;
            EXPECT_FLOAT_EQ(im[k], static_cast<float>(0.5 * g)) << sign << " " << k;
        }
    }
}

// A Hermitian spectrum stays Hermitian: the inverse transform is real.
TEST(Attenuation, SpectrumOfARealTraceStaysHermitian)
{
    const int N = 128;
    const double dt = 0.2;
    std::vector<float> re = dsp_test::noise(N, 5), im(N, 0.0f);
    QLN_fft(-1, N, dt, re.data(), im.data());
    QLN_anelastic_fct_sismic(-1, N, 3000, 100, 4, dt, re.data(), im.data());
    QLN_fft(1, N, dt, re.data(), im.data());
    for (int k = 0; k < N; k++)
        EXPECT_NEAR(im[k], 0.0f, 1e-6) << k;
}

// Attenuation, then its inverse with the opposite sign, returns the trace;
// the zero frequency is untouched, so the pulse keeps its area.
TEST(Attenuation, RemovingWhatWasAppliedReturnsTheTrace)
{
    const int start = 2, L = 400;
    const double dt = 0.5, r = 400, v = 4, Q = 200;
    std::vector<float> x(start + L + 2, 9.0f), orig;
    for (int k = 0; k < L; k++)
        x[start + k] = static_cast<float>(std::exp(-std::pow((k - L / 2) / 2.0, 2)));
    orig = x;
    // QLN_Q_FACTOR's order is r, v, Q, giving the same factor as the bin function called with r,
    // Q, v.
    ASSERT_EQ(QLN_Q_FACTOR(-1, start, start + L, r, v, Q, dt, x.data()), 1);
    double area = 0, area0 = 0;
    for (int k = 0; k < L; k++) {
        area += x[start + k];
        area0 += orig[start + k];
    }
    // The narrow pulse loses peak amplitude, while bin 0 has factor exp(0) = 1, so the sum is
    // kept.
    EXPECT_LT(x[start + L / 2], 0.9 * orig[start + L / 2]);
    EXPECT_NEAR(area, area0, 1e-3 * area0);
    ASSERT_EQ(QLN_Q_FACTOR(1, start, start + L, r, v, Q, dt, x.data()), 1);
    for (size_t i = 0; i < x.size(); i++)
        EXPECT_NEAR(x[i], orig[i], 1e-4) << i;
}

} // namespace
