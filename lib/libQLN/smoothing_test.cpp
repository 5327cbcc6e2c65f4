/*
 * Checks the smoothing and median routines against hand-worked values, including how in-place
 * updates feed later windows, and the scaling and sinusoid helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scaling.h"
#include "smoothing.h"

namespace {

using fv = std::vector<float>;

TEST(Smoothing, TriangularSmoothing)
{
    fv c(20, 2.5f);
    QLN_lissage_triang(0, 20, c.data());
    EXPECT_EQ(c, fv(20, 2.5f));
    // With six samples the loop runs from start+3 = 3 while i < end-3 = 3, so it visits no index
    // and nothing changes.
    fv s = {1, 5, 2, 8, 3, 9};
    QLN_lissage_triang(0, 6, s.data());
    EXPECT_EQ(s, (fv{1, 5, 2, 8, 3, 9}));
    // An impulse: x[7] sees it at +3; x[8] uses the smoothed x[7].
    fv x(20, 0.0f);
    x[10] = 1;
    QLN_lissage_triang(0, 20, x.data());
    EXPECT_EQ(x[6], 0.0f);
    EXPECT_EQ(x[7], 1.0f / 16);
    // x[8] = 0.25*(0.75*(1/16) + 0.5*1) = 0.25*(35/64) = 35/256, since x[10] lies at +2.
    EXPECT_EQ(x[8], 35.0f / 256);
}

TEST(Smoothing, MedianSortsInPlace)
{
    fv a = {3, 1, 2};
    EXPECT_EQ(QLN_tri_median(3, a.data()), 2.0f);
    EXPECT_EQ(a, (fv{1, 2, 3}));
    fv b = {4, 1, 3, 2};
    // Four values sort to {1,2,3,4}, and n/2 = 2 picks 3, the upper middle.
    EXPECT_EQ(QLN_tri_median(4, b.data()), 3.0f);
    EXPECT_EQ(b, (fv{1, 2, 3, 4}));
    fv c = {5, -1, 5, 0, -1};
    EXPECT_EQ(QLN_tri_median(5, c.data()), 0.0f);
    EXPECT_EQ(c, (fv{-1, -1, 0, 5, 5}));
    // Nothing to read.
    EXPECT_EQ(QLN_tri_median(0, nullptr), 0.0f);
    EXPECT_EQ(QLN_tri_median(-3, nullptr), 0.0f);
}

TEST(Smoothing, RunningMedianWorksInPlace)
{
    fv s = {0, 0, 9, 0, 0};
    // With h = 1 the window 0,9,0 at i = 2 has median 0, so the spike goes.
    ASSERT_EQ(QLN_despike(0, 5, 3, s.data()), 1);
    EXPECT_EQ(s, fv(5, 0.0f));
    // Later windows already hold filtered values: x[2] = med(2, 2, 5).
    fv x = {7, 1, 3, 2, 5, 4, 7};
    // Only i = 2, 3, 4 change: med(1,3,2) = 2, then med(2,2,5) = 2, then med(2,5,4) = 4.
    ASSERT_EQ(QLN_despike(1, 6, 3, x.data()), 1);
    EXPECT_EQ(x, (fv{7, 1, 2, 2, 4, 4, 7}));
    for (int width : {0, -2}) {
        fv y = {1, 9, 1};
        // A width of zero or less returns 1 before any window is allocated.
        EXPECT_EQ(QLN_despike(0, 3, width, y.data()), 1);
        EXPECT_EQ(y, (fv{1, 9, 1}));
    }
}

TEST(Smoothing, ScalingAndTestSinusoid)
{
    fv x = {1, 2, -3, 4};
    // Only x[1] and x[2] are expected to change, so the range is start inclusive, end exclusive.
    mul_scal(1, 3, 2.5, x.data());
    EXPECT_EQ(x, (fv{1, 5, -7.5f, 4}));
    fv s(6, 9.0f);
    QLN_sinusoid(1, 5, 0.125, 2.0, s.data());
    EXPECT_EQ(s[0], 9.0f);
    EXPECT_NEAR(s[1], 0, 1e-5);
    EXPECT_NEAR(s[2], 100, 1e-5);
    EXPECT_NEAR(s[3], 0, 1e-5);
    EXPECT_NEAR(s[4], -100, 1e-5);
    EXPECT_EQ(s[5], 9.0f);
}

} // namespace
