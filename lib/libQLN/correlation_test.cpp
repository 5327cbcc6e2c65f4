/*
 * Checks that the lag sums land at c[start+s] and are added onto what c already holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "correlation.h"
#include "signal_checks.h"

namespace {

TEST(Correlation, OnesGiveTheOverlapLengths)
{
    // All ones make each lag sum equal its overlap count: lag 0 overlaps 3 samples, lag 1 two, lag
    // 2 one.
    float a[] = {1, 1, 1}, b[] = {1, 1, 1}, c[] = {0, 0, 0};
    QLN_InterCorIII(0, 3, a, b, c);
    EXPECT_EQ(c[0], 3.0f);
    EXPECT_EQ(c[1], 2.0f);
    EXPECT_EQ(c[2], 1.0f);
}

// Lags of a range inside larger arrays, added onto what c holds.
TEST(Correlation, AddsLagSumsOverTheRange)
{
    const int start = 4, L = 40;
    std::vector<float> a = dsp_test::noise(start + L + 2, 11), b = dsp_test::noise(start + L + 2, 12);
    // c starts at 0.5, not 0, so the reference sums start there too and adding onto c is tested.
    std::vector<float> c(start + L + 2, 0.5f);
    QLN_InterCorIII(start, start + L, a.data(), b.data(), c.data());
    for (int s = 0; s < L; s++) {
        double sum = 0.5;
        for (int i = 0; i + s < L; i++)
            sum += static_cast<double>(a[start + i]) * b[start + s + i];
        EXPECT_NEAR(c[start + s], sum, 1e-5) << s;
    }
    // The neighbours just outside the range keep their 0.5: only c[start..end) is written.
    EXPECT_EQ(c[start - 1], 0.5f);
    EXPECT_EQ(c[start + L], 0.5f);
}

} // namespace
