#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "captured_output.h"
#include "signal_checks.h"
#include "trends.h"

namespace {


TEST(Trends, MeanRemoval)
{
    std::vector<float> x = {9, 1, 2, 3, 9};
    QLN_centrage(1, 4, x.data());
    EXPECT_EQ(x, (std::vector<float>{9, -1, 0, 1, 9}));
    QLN_centrage(2, 2, x.data());
    EXPECT_EQ(x, (std::vector<float>{9, -1, 0, 1, 9}));
}

TEST(Trends, LineRemovalAgainstAbsoluteIndex)
{
    std::vector<float> x(14, 4.0f);
    x[10] = 5;
    x[11] = 7;
    x[12] = 9;
    QLN_trend(10, 13, x.data());
    EXPECT_EQ(x[9], 4.0f);
    EXPECT_EQ(x[10], 0.0f);
    EXPECT_EQ(x[11], 0.0f);
    EXPECT_EQ(x[12], 0.0f);
    EXPECT_EQ(x[13], 4.0f);
    // The residual of a noisy line is orthogonal to 1 and to i.
    std::vector<float> y = dsp_test::noise(200, 13);
    for (int i = 50; i < 200; i++)
        y[i] += static_cast<float>(0.3 * i - 20);
    QLN_trend(50, 200, y.data());
    double s = 0, si = 0;
    for (int i = 50; i < 200; i++) {
        s += y[i];
        si += i * static_cast<double>(y[i]);
    }
    EXPECT_NEAR(s, 0, 1e-3);
    EXPECT_NEAR(si, 0, 0.2);
    // Fewer than two samples: no line, no change.
    std::vector<float> z = {1, 2, 3};
    QLN_trend(1, 2, z.data());
    QLN_trend(2, 2, z.data());
    EXPECT_EQ(z, (std::vector<float>{1, 2, 3}));
}

// A line in the absolute index plus (1, -1, -1, 1) repeated, which has no
// part along 1 or i: the line removed leaves that pattern exactly, also
// 2^27 samples into a trace (some 15 days at 100 Hz), where sums of i^2
// taken around zero pass 2^53 and put the line up to 0.1 off. The trace
// is mapped, not allocated: only the pages of the range are touched.
TEST(Trends, LineRemovalFarIntoATrace)
{
    const float pattern[4] = {1, -1, -1, 1};
    const int N = 100;
    for (const int start : {0, 1 << 27}) {
        const size_t bytes = (size_t(start) + N) * sizeof(float);
        void *map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        float *x = static_cast<float *>(map);
        for (int k = 0; k < N; k++)
            x[start + k] = 100.0f + 0.25f * k + pattern[k % 4];
        QLN_trend(start, start + N, x);
        for (int k = 0; k < N; k++)
            EXPECT_NEAR(x[start + k], pattern[k % 4], 1e-6) << start << " " << k;
        munmap(map, bytes);
    }
}

TEST(Trends, PolynomialRemoval)
{
    const int start = 2, N = 30;
    const double dt = 0.5;
    std::vector<float> x(start + N + 2, 8.0f);
    for (int k = 0; k < N; k++) {
        const double t = k * dt;
        x[start + k] = static_cast<float>(3 - 2 * t + 0.5 * t * t);
    }
    const std::string out = captured([&] { QLN_remove_trend(start, start + N, 2, dt, x.data()); });
    EXPECT_EQ(out.rfind("compute best fit polynomial order : 2 on 30 pts \n", 0), 0u) << out;
    for (int k = 0; k < N; k++)
        EXPECT_NEAR(x[start + k], 0.0f, 2e-5) << k;
    EXPECT_EQ(x[start - 1], 8.0f);
    EXPECT_EQ(x[start + N], 8.0f);
    // A fit the polynomial routine refuses (more coefficients than points)
    // leaves the trace as it was.
    std::vector<float> y = {1, 2, 4}, orig = y;
    captured([&] { QLN_remove_trend(0, 3, 5, 1.0, y.data()); });
    EXPECT_EQ(y, orig);
}

TEST(Trends, RunningAverageStartsFromTheFirstSample)
{
    // a = b = 0.5: avg = (2, 2, 3, 4.5).
    std::vector<float> x = {7, 2, 4, 6, 8, 7};
    ASSERT_EQ(QLN_lta(0.5, 0.5, 1, 5, x.data()), 1);
    EXPECT_EQ(x, (std::vector<float>{7, 0, 2, 3, 3.5f, 7}));
    // With a + b = 1 a constant has nothing left.
    std::vector<float> c(50, 3.0f);
    ASSERT_EQ(QLN_lta(0.9, 0.1, 0, 50, c.data()), 1);
    for (float v : c)
        EXPECT_NEAR(v, 0.0f, 1e-6);
    // An empty range changes nothing; one sample becomes 0.
    std::vector<float> e = {1, 2};
    EXPECT_EQ(QLN_lta(0.9, 0.1, 1, 1, e.data()), 1);
    EXPECT_EQ(e, (std::vector<float>{1, 2}));
    EXPECT_EQ(QLN_lta(0.9, 0.1, 1, 2, e.data()), 1);
    EXPECT_EQ(e, (std::vector<float>{1, 0}));
}

} // namespace
