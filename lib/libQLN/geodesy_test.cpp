#include <gtest/gtest.h>

#include <cmath>

#include "libQLN.h"

namespace {

TEST(Geodesy, GeocentricIdentity)
{
    // 45N to 45S on one meridian: the geocentric latitudes are +-atan(K),
    // so the distance is 2 atan(K) 180/pi = 89.613522 degrees.
    const double K = 0.9932773299776667;
    double d = 0;
    const double az = yelt(&d, 45.0, 0.0, -45.0, 0.0);
    EXPECT_NEAR(d, 2 * std::atan(K) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(d, 89.613522, 1e-6);
    EXPECT_NEAR(az, 180.0, 1e-9);
    // The plain spherical distance has no flattening.
    dist_epi(&d, 45.0, 0.0, -45.0, 0.0);
    EXPECT_NEAR(d, 90.0, 1e-12);
}

TEST(Geodesy, AgainstVectorFormula)
{
    // Reference: unit vectors on geocentric latitudes, distance from
    // atan2(|u x v|, u.v) and the azimuth from the usual navigation formula,
    // computed independently in double precision.
    struct {
        double lat1, lon1, lat2, lon2, dist, az;
    } cases[] = {
        {48.85, 2.35, 35.68, 139.69, 87.680345145, 33.514973362},
        {-33.9, 18.4, 40.7, -74.0, 112.773643190, 304.526508829},
        {10, 20, -30, -60, 86.413467950, 238.867856198},
        {60, -150, 61, -149, 1.118855088, 25.820442755},
    };
    for (const auto &c : cases) {
        double d = 0;
        const double az = yelt(&d, c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(d, c.dist, 1e-8);
        EXPECT_NEAR(az, c.az, 1e-8);
    }
    double d = 0;
    dist_epi(&d, 48.85, 2.35, 35.68, 139.69);
    EXPECT_NEAR(d, 87.356944321, 1e-8);
}

TEST(Geodesy, EquatorAndSpecialAzimuths)
{
    double d = -1;
    EXPECT_NEAR(yelt(&d, 0, 0, 0, 10), 90.0, 1e-12);
    EXPECT_NEAR(d, 10.0, 1e-12);
    EXPECT_NEAR(yelt(&d, 0, 10, 0, 0), 270.0, 1e-12);
    EXPECT_NEAR(d, 10.0, 1e-12);
    EXPECT_EQ(yelt(&d, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(d, 0.0);
    // Towards a pole: azimuth 0 to the north pole, 180 to the south pole.
    EXPECT_EQ(yelt(&d, 10, 20, 90, 0), 0.0);
    EXPECT_NEAR(d, 90 - std::atan(0.9932773299776667 * std::tan(10 * M_PI / 180)) * 180 / M_PI,
                1e-12);
    EXPECT_EQ(yelt(&d, 10, 20, -90, 0), 180.0);
    // Negative longitudes are taken east positive.
    double d1 = 0, d2 = 0;
    EXPECT_EQ(yelt(&d1, 20, -10, -5, 30), yelt(&d2, 20, 350, -5, 30));
    EXPECT_EQ(d1, d2);
}

TEST(Geodesy, CoincidentPointsAwayFromEquator)
{
    // For these latitudes cos D rounds above 1 (checked in double with the
    // same formula); the distance must come out 0, not NaN.
    for (double lat : {-52.5, -44.4, -38.7, -86.1}) {
        double d = -1;
        const double az = yelt(&d, lat, 13.7, lat, 13.7);
        EXPECT_EQ(d, 0.0) << lat;
        EXPECT_EQ(az, 0.0) << lat;
    }
    // Elsewhere it may round just below 1: a tiny distance, never NaN.
    for (double lat : {-87.5, 37.1, 45.0, 61.7, 89.9}) {
        for (double lon : {0.0, -120.25}) {
            double d = -1;
            const double az = yelt(&d, lat, lon, lat, lon);
            EXPECT_LT(d, 1e-5) << lat << " " << lon;
            EXPECT_TRUE(az >= 0.0 && az < 360.0) << lat << " " << lon;
            dist_epi(&d, lat, lon, lat, lon);
            EXPECT_LT(d, 1e-5) << lat << " " << lon;
        }
    }
}

} // namespace
