#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "station_geodesy.h"

namespace {

const double K = 0.9999886632883266;
const double deg = M_PI / 180.0;

// Geocentric latitude of a geographic one, degrees.
double geocentric(double lat)
{
    return std::atan(K * std::tan(lat * deg)) / deg;
}

// Reference on the geocentric sphere, independent of the routine's
// spherical-triangle steps: distance from unit vectors by
// atan2(|u x v|, u.v), azimuth by the navigation formula.
void reference(double lat1, double lon1, double lat2, double lon2, double *dist, double *az)
{
    const double p1 = geocentric(lat1) * deg, p2 = geocentric(lat2) * deg;
    const double l1 = lon1 * deg, l2 = lon2 * deg;
    const double u[3] = {std::cos(p1) * std::cos(l1), std::cos(p1) * std::sin(l1), std::sin(p1)};
    const double v[3] = {std::cos(p2) * std::cos(l2), std::cos(p2) * std::sin(l2), std::sin(p2)};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    *dist = std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                       u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / deg;
    const double dl = l2 - l1;
    double a = std::atan2(std::sin(dl) * std::cos(p2),
                          std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl))
               / deg;
    *az = a < 0 ? a + 360.0 : a;
}

TEST(StationGeodesy, KnownPairs)
{
    double d = -1;
    // Along the equator geocentric and geographic agree.
    EXPECT_NEAR(station::yelt(&d, 0, 0, 0, 90), 90.0, 1e-12);
    EXPECT_NEAR(d, 90.0, 1e-12);
    EXPECT_NEAR(station::yelt(&d, 0, 90, 0, 0), 270.0, 1e-12);
    // Along a meridian the distance is the geocentric latitude.
    EXPECT_NEAR(station::yelt(&d, 0, 0, 10, 0), 0.0, 1e-12);
    EXPECT_NEAR(d, geocentric(10.0), 1e-12);
    EXPECT_NEAR(d, 9.99989, 1e-5);
    EXPECT_NEAR(station::yelt(&d, 10, 0, 0, 0), 180.0, 1e-12);
    // Towards a pole: 0 to the north pole, 180 to the south pole.
    EXPECT_EQ(station::yelt(&d, 10, 20, 90, 0), 0.0);
    EXPECT_NEAR(d, 90.0 - geocentric(10.0), 1e-12);
    EXPECT_EQ(station::yelt(&d, 10, 20, -90, 0), 180.0);
    EXPECT_NEAR(d, 90.0 + geocentric(10.0), 1e-12);
    // A negative longitude is the same as that plus 360, bit for bit.
    double d1 = 0, d2 = 0;
    EXPECT_EQ(station::yelt(&d1, 0, 0, 5, -90), station::yelt(&d2, 0, 0, 5, 270));
    EXPECT_EQ(d1, d2);
}

TEST(StationGeodesy, CoincidingAndAntipodalPoints)
{
    // Coinciding points: distance and azimuth exactly 0, also where cos D
    // rounds just above or just below 1. Antipodes: distance 180 and the
    // azimuth 0, never NaN.
    for (double lat : {-90.0, -86.1, -52.5, -44.4, -38.7, -12.5, 0.0, 37.1, 45.0, 61.7, 89.9,
                       90.0}) {
        for (double lon : {0.0, 13.7, -120.25, 179.9}) {
            double d = -1;
            const double az = station::yelt(&d, lat, lon, lat, lon);
            EXPECT_EQ(d, 0.0) << lat << " " << lon;
            EXPECT_EQ(az, 0.0) << lat << " " << lon;
            if (std::fabs(lat) == 90.0)
                continue;
            const double az2 = station::yelt(&d, lat, lon, -lat, lon + 180.0);
            EXPECT_NEAR(d, 180.0, 1e-6) << lat << " " << lon;
            EXPECT_EQ(az2, 0.0) << lat << " " << lon;
        }
    }
}

TEST(StationGeodesy, AgreesWithVectorFormulaOnRandomPairs)
{
    std::mt19937_64 gen(20240518);
    std::uniform_real_distribution<double> lat(-89.0, 89.0), lon(-180.0, 360.0);
    int compared = 0;
    for (int i = 0; i < 20000; i++) {
        const double a = lat(gen), b = lon(gen), c = lat(gen), e = lon(gen);
        double want_d = 0, want_az = 0;
        reference(a, b, c, e, &want_d, &want_az);
        if (want_d < 0.5 || want_d > 179.5)
            continue; // ill-conditioned azimuths
        double d = 0, d_epi = 0;
        const double az = station::yelt(&d, a, b, c, e);
        station::dist_epi(&d_epi, a, b, c, e);
        ASSERT_NEAR(d, want_d, 1e-9) << a << " " << b << " " << c << " " << e;
        ASSERT_EQ(d_epi, d);
        const double daz = std::remainder(az - want_az, 360.0);
        ASSERT_NEAR(daz, 0.0, 1e-8) << a << " " << b << " " << c << " " << e;
        ASSERT_TRUE(az >= 0.0 && az < 360.0);
        compared++;
    }
    EXPECT_GT(compared, 19000);
}

} // namespace
