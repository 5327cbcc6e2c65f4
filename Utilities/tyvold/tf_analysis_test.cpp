#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "captured_output.h"
#include "tf_analysis.h"
#include "tyvold_run.h"

namespace {

// A record ready for QLN_TF_select_window on n samples at dt.
tf_param record(int n, double dt, double dLen, double fmin, double fmax)
{
    tf_param p = tf_param_initial();
    p.ideb = 0;
    p.ifin = n;
    p.dt = dt;
    tf_resolve_defaults(&p, dLen, fmin, fmax);
    return p;
}

// Sum of tones a sin(2 pi f t) at dt.
std::vector<float> tones(int n, double dt, std::initializer_list<std::pair<double, double>> fa)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        double v = 0;
        for (const auto &t : fa)
            v += t.second * std::sin(2 * M_PI * t.first * i * dt);
        x[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    return x;
}

TEST(TfPlan, WindowsAndBandFromTheTraceAndCommandLine)
{
    const struct {
        int n;
        double dt, window, fmin, fmax;
        int iLen, step, nwin, npfr;
        double Df;
        int kmin, kmax;
    } cases[] = {
        {36000, 0.5, 80, 0.0, 0.1, 160, 80, 448, 256, 0.0078125, 0, 12},
        // 0 s: a window of 50 samples.
        {10000, 0.25, 0, 0.0, 0.1, 50, 25, 398, 64, 0.0625, 0, 1},
        // 400 samples asked, a quarter of the trace kept.
        {1000, 0.25, 100, 0.0, 0.5, 250, 125, 6, 256, 0.015625, 0, 32},
        // FMAX 10 Hz at 0.25 s is lowered to 1 Hz, the last index of the
        // kept spectrum being nfreq/2.
        {4000, 0.25, 64, -3.0, 10, 256, 128, 29, 512, 0.0078125, 0, 128},
        {4000, 0.01, 1.28, 2.0, 10, 128, 64, 60, 256, 0.390625, 5, 25},
    };
    for (const auto &c : cases) {
        const tf_param p = record(c.n, c.dt, c.window, c.fmin, c.fmax);
        tf_plan plan;
        ASSERT_EQ(tf_make_plan(c.n, p.dt, p.dLen, p.fmin, p.fmax, &plan), nullptr) << c.n;
        EXPECT_EQ(plan.iLen, c.iLen) << c.n;
        EXPECT_EQ(plan.step, c.step) << c.n;
        EXPECT_EQ(plan.nwin, c.nwin) << c.n;
        EXPECT_EQ(plan.npfr, c.npfr) << c.n;
        EXPECT_EQ(plan.nfreq, c.npfr / 2) << c.n;
        EXPECT_DOUBLE_EQ(plan.Df, c.Df) << c.n;
        EXPECT_EQ(plan.kmin, c.kmin) << c.n;
        EXPECT_EQ(plan.kmax, c.kmax) << c.n;
    }
}

// Each trace of a run gets its own defaults: the cap of one does not stay.
TEST(TfPlan, DefaultsFollowEachTracesInterval)
{
    tf_param p = tf_param_initial();
    p.dt = 0.25;
    tf_resolve_defaults(&p, 0, 0.0, 10);
    EXPECT_DOUBLE_EQ(p.dLen, 12.5);
    EXPECT_DOUBLE_EQ(p.fmax, 1.0);
    p.dt = 0.01;
    tf_resolve_defaults(&p, 0, 0.0, 10);
    EXPECT_DOUBLE_EQ(p.dLen, 0.5);
    EXPECT_DOUBLE_EQ(p.fmax, 10.0);
}

TEST(TfPlan, TracesThatCannotBeAnalysed)
{
    const double inf = INFINITY;
    const struct {
        int n;
        double dt, dLen, fmin, fmax;
    } cases[] = {
        {1000, 0.0, 10, 0, 1},    {1000, -0.5, 10, 0, 1},  {1000, NAN, 10, 0, 1},
        {1000, inf, 10, 0, 1},    {1000, 1.0, 1.5, 0, 0.1}, // under 2 samples
        {1000, 1.0, -40, 0, 0.1}, {7, 1.0, 2, 0, 0.25},     // a quarter of 7 is 1
        {1000, 1.0, 40, 0.2, 0.2}, {1000, 1.0, 40, 0.25, 0.1}, // FMIN at or above FMAX
        {1000, 1.0, 40, 5.0, 10},  // beyond the spectrum
        {1000, 1.0, 40, -1, -0.5}, {1000, 1.0, 40, 0.05, 0.052}, // no index inside
    };
    for (const auto &c : cases) {
        tf_plan plan;
        EXPECT_NE(tf_make_plan(c.n, c.dt, c.dLen, c.fmin, c.fmax, &plan), nullptr)
            << c.n << " " << c.dt << " " << c.dLen << " " << c.fmin << " " << c.fmax;
    }
    // A quotient far beyond an int is bounded, not converted: the quarter.
    tf_plan plan;
    ASSERT_EQ(tf_make_plan(1000, 1e-300, 10, 0, 1e300, &plan), nullptr);
    EXPECT_EQ(plan.iLen, 250);
}

TEST(TfAnalysis, StartsWithHammingWindowsAndSmoothing)
{
    const tf_param p = tf_param_initial();
    EXPECT_EQ(p.window_type, 2);
    EXPECT_NE(p.smoothing, 0);
    EXPECT_EQ(p.TF, nullptr);
}

// Two tones on the frequency grid: the overall 0 dB node is the stronger
// tone's, nothing in the band lies below it, and the weaker tone stands
// 20 log10 of the amplitude ratio below.
TEST(TfAnalysis, TwoTonesInDecibelsBelowTheStronger)
{
    const double dt = 0.5, Df = 1 / (256 * dt);
    const int k1 = 20, k2 = 45;
    const std::vector<float> x = tones(4096, dt, {{k1 * Df, 1.0}, {k2 * Df, 0.25}});
    tf_param p = record(4096, dt, 64, 0.0, 0.5);
    captured([&] { ASSERT_EQ(QLN_TF_select_window(&p, x.data()), nullptr); });
    ASSERT_EQ(p.nfreq, 128);
    ASSERT_EQ(p.nwin, (4096 - 128) / 64);
    float best = 1e30f;
    int best_k = -1;
    for (int w = 0; w < p.nwin; w++) {
        for (int k = 0; k < 64; k++) {
            ASSERT_GE(p.TF[w][k], 0.0f) << w << " " << k;
            if (p.TF[w][k] < best) {
                best = p.TF[w][k];
                best_k = k;
            }
        }
        EXPECT_NEAR(p.TF[w][k2], 20 * std::log10(4.0), 0.2) << w;
    }
    EXPECT_EQ(best, 0.0f);
    EXPECT_EQ(best_k, k1);
    free_fmat(p.TF);
}

// Windows that hold the same samples share the maximum: the later wins.
TEST(TfAnalysis, LaterWindowWinsATie)
{
    const std::vector<float> x = tones(800, 1.0, {{1.0 / 25, 1.0}});
    tf_param p = record(800, 1.0, 100, 0.0, 0.25);
    const std::string out =
        captured([&] { ASSERT_EQ(QLN_TF_select_window(&p, x.data()), nullptr); });
    EXPECT_NE(out.find("nwin:14 maxi_lineaire: "), std::string::npos) << out;
    EXPECT_NE(out.find(", indice maxi: 13 sortie while ->kFreq:14 ifin:800\n"),
              std::string::npos)
        << out;
    free_fmat(p.TF);
}

// Zero spectra after the mean is removed: every modulus is 1, all 0 dB.
TEST(TfAnalysis, ConstantTraceIsZeroDecibelsEverywhere)
{
    const std::vector<float> x(1000, 5.0e6f);
    tf_param p = record(1000, 1.0, 40, 0.0, 0.25);
    captured([&] { ASSERT_EQ(QLN_TF_select_window(&p, x.data()), nullptr); });
    for (int w = 0; w < p.nwin; w++)
        for (int k = 0; k < p.nfreq; k++)
            ASSERT_EQ(p.TF[w][k], 0.0f) << w << " " << k;
    free_fmat(p.TF);
}

TEST(TfAnalysis, RefusedTraceLeavesNoMatrix)
{
    const std::vector<float> x = tones(1000, 1.0, {{0.1, 1.0}});
    tf_param p = record(1000, 1.0, 40, 0.0, 0.25);
    captured([&] { ASSERT_EQ(QLN_TF_select_window(&p, x.data()), nullptr); });
    ASSERT_NE(p.TF, nullptr);
    p.fmin = 0.3;
    EXPECT_NE(QLN_TF_select_window(&p, x.data()), nullptr);
    EXPECT_EQ(p.TF, nullptr);
    // Samples so large that the spectra overflow: a slow square wave.
    std::vector<float> huge(1000);
    for (size_t i = 0; i < huge.size(); i++)
        huge[i] = (i / 10) % 2 == 0 ? 3e38f : -3e38f;
    p.fmin = 0.0;
    captured([&] { EXPECT_NE(QLN_TF_select_window(&p, huge.data()), nullptr); });
    EXPECT_EQ(p.TF, nullptr);
}

} // namespace
