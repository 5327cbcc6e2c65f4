#include <gtest/gtest.h>

#include <cmath>

#include "libQLN.h"

namespace {

TEST(Extrema, RangeMaxAndMin)
{
    const float x[] = {3.0f, -7.5f, 9.25f, 9.25f, -1.0f, 100.0f};
    EXPECT_EQ(h_maxi(0, 5, x), 9.25f);   // 100 lies outside the range
    EXPECT_EQ(h_mini(0, 5, x), -7.5f);
    EXPECT_EQ(h_maxi(3, 6, x), 100.0f);
    EXPECT_EQ(h_mini(2, 4, x), 9.25f);   // equal values
    // Empty ranges return x[start].
    EXPECT_EQ(h_maxi(4, 4, x), -1.0f);
    EXPECT_EQ(h_mini(5, 2, x), 100.0f);
}

TEST(Extrema, PairsReturnSecondOnTieOrNaN)
{
    EXPECT_EQ(dMini(1.0, 2.0), 1.0);
    EXPECT_EQ(dMini(2.0, 1.0), 1.0);
    EXPECT_EQ(dMaxi(1.0, 2.0), 2.0);
    EXPECT_EQ(dMaxi(2.0, 1.0), 2.0);
    // The second argument on a tie: -0.0 tells the two zeros apart.
    EXPECT_TRUE(std::signbit(dMini(0.0, -0.0)));
    EXPECT_TRUE(std::signbit(dMaxi(0.0, -0.0)));
    EXPECT_EQ(dMini(NAN, 3.0), 3.0);
    EXPECT_EQ(dMaxi(NAN, 3.0), 3.0);
}

TEST(Extrema, PeakMagnitudeAndIndex)
{
    const float x[] = {1.0f, -4.0f, 3.0f, 4.0f, 0.5f};
    int index = -1;
    EXPECT_EQ(get_maxi(0, 5, &index, x), 4.0);
    EXPECT_EQ(index, 3);   // the later of two equal magnitudes
    EXPECT_EQ(get_maxi(0, 3, &index, x), 4.0);
    EXPECT_EQ(index, 1);
    index = -1;
    EXPECT_EQ(get_maxi(2, 2, &index, x), 3.0);
    EXPECT_EQ(index, -1);
}

} // namespace
