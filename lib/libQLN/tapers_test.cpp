#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tapers.h"

namespace {

const float kR2 = static_cast<float>(std::sqrt(0.5));

std::vector<float> ones(int n) { return std::vector<float>(n, 1.0f); }

void expect_floats(const std::vector<float> &got, const std::vector<double> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST(Tapers, CosineTapers)
{
    std::vector<float> x = ones(10);
    QLN_ponder_1(0, 10, 3, x.data());
    expect_floats(x, {0, kR2, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(x[2], 1.0f);
    std::vector<float> y = ones(6);
    QLN_Hanning_general(0, 6, 2, y.data());
    expect_floats(y, {0, kR2, 1, 1, 1, kR2});
    // A range no longer than the taper, or a taper below two samples for
    // QLN_ponder_1, changes nothing.
    for (int ntap : {-1, 0, 1, 3}) {
        std::vector<float> z = ones(3);
        QLN_ponder_1(0, 3, ntap, z.data());
        EXPECT_EQ(z, ones(3)) << ntap;
    }
    std::vector<float> z = ones(2);
    QLN_Hanning_general(0, 2, 2, z.data());
    EXPECT_EQ(z, ones(2));
}

TEST(Tapers, PeriodicWindowsAgainstClosedForms)
{
    std::vector<float> h = ones(4), m = ones(4);
    QLN_Hanning(0, 4, h.data());
    QLN_Hamming(0, 4, m.data());
    expect_floats(h, {0, 0.5, 1, 0.5});
    expect_floats(m, {0.08, 0.54, 1, 0.54});
    // Blackman: 0 at the start, 1 in the middle; the exact coefficients sum
    // to 1 and leave a0 - a1 + a2 at the start.
    std::vector<float> b = ones(8), e = ones(8);
    QLN_Blackman(0, 8, b.data());
    QLN_BlackmanExact(0, 8, e.data());
    EXPECT_NEAR(b[0], 0.0, 1e-7);
    EXPECT_FLOAT_EQ(b[4], 1.0f);
    EXPECT_FLOAT_EQ(b[2], 0.34f);  // 0.42 - 0 + 0.08 cos(pi)
    EXPECT_FLOAT_EQ(e[0], static_cast<float>(0.4265907136715391 - 0.4965606190885641 + 0.07684866723989682));
    EXPECT_FLOAT_EQ(e[4], 1.0f);
    // Periodic: w(k) = w(N - k), the last sample does not return to w(0).
    for (int k = 1; k < 8; k++) {
        EXPECT_FLOAT_EQ(b[k], b[8 - k]) << k;
        EXPECT_FLOAT_EQ(e[k], e[8 - k]) << k;
    }
}

TEST(Tapers, GaussianDependsOnlyOnThePositionInTheRange)
{
    std::vector<float> a(104, 1.0f), b = ones(4);
    QLN_Exponantial(100, 104, a.data());
    QLN_Exponantial(0, 4, b.data());
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(a[100 + k], b[k]) << k;
    EXPECT_EQ(a[99], 1.0f);
    expect_floats(b, {std::exp(-M_PI * M_PI / 4), std::exp(-M_PI * M_PI / 16), 1, std::exp(-M_PI * M_PI / 16)});
    EXPECT_NEAR(b[0], 0.0848, 1e-4);
}

} // namespace
