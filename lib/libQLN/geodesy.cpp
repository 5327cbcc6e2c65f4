/*
 * Computes the angular distance and azimuth between two points. yelt turns geographic latitudes
 * into geocentric colatitudes with a fixed factor, takes the distance from the spherical law of
 * cosines, and takes the azimuth from the spherical triangle. dist_epi gives only the distance, on
 * uncorrected latitudes. Negative longitudes get 360 added first.
 */
#include "geodesy.h"

#include <cmath>

namespace {

const double pi = 4.0 * std::atan(1.0);
const double deg2rad = pi / 180.0;

// Squared (1 - 1/297): tan of the geocentric latitude over tan of the
// geographic one.
const double geocentric_factor = 0.9932773299776667;

double east_positive(double lon)
{
    return (lon < 0.0) ? lon + 360.0 : lon;
}

// Rounding can put the cosine of a tiny or half-turn angle just outside
// [-1, 1], where acos and sqrt(1 - c*c) give NaN.
double clamp_cosine(double c)
{
    return (c > 1.0) ? 1.0 : ((c < -1.0) ? -1.0 : c);
}

} // namespace

double yelt(double *dist, double lat1, double lon1, double lat2, double lon2)
{
    return geocentric_yelt(geocentric_factor, false, dist, lat1, lon1, lat2, lon2);
}

double geocentric_yelt(double factor, bool zero_at_antipodes, double *dist, double lat1,
                       double lon1, double lat2, double lon2)
{
    lon1 = east_positive(lon1);
    lon2 = east_positive(lon2);
    // c1 and c2 are colatitudes in radians. At 45 degrees north, c = pi/2 - atan(0.99328), about
    // 45.19 degrees.
    const double c1 = pi / 2 - std::atan(factor * std::tan(lat1 * deg2rad));
    const double c2 = pi / 2 - std::atan(factor * std::tan(lat2 * deg2rad));
    const double dl = lon2 * deg2rad - lon1 * deg2rad;

    const double cosD = clamp_cosine(std::cos(c1) * std::cos(c2)
                                     + std::sin(c1) * std::sin(c2) * std::cos(dl));
    const double sinD = std::sqrt(1.0 - cosD * cosD);
    *dist = std::acos(cosD) * 180.0 / pi;

    // A c2 of 0 or pi puts point 2 on a pole, where the azimuth formula would divide by sin c2 =
    // 0. Due north or due south is returned instead.
    if (c2 == 0.0)
        return 0.0;
    if (c2 == pi)
        return 180.0;
    if (*dist == 0.0)
        return 0.0;
    if (zero_at_antipodes && sinD == 0.0)
        return 0.0;

    // atan2 keeps the quadrant, with sin(dl) setting the sign of the east component.
    double az = std::atan2(std::sin(dl) * std::sin(c1) / sinD,
                           (std::cos(c2) - std::cos(c1) * cosD) / (std::sin(c2) * sinD));
    if (az < 0.0)
        az += 2 * pi;
    return az * 180.0 / pi;
}

void dist_epi(double *dist, double lat1, double lon1, double lat2, double lon2)
{
    lon1 = east_positive(lon1);
    lon2 = east_positive(lon2);
    const double c1 = (90.0 - lat1) * deg2rad;
    const double c2 = (90.0 - lat2) * deg2rad;
    const double cosD = clamp_cosine(std::cos(c1) * std::cos(c2)
                                     + std::sin(c1) * std::sin(c2) * std::cos((lon2 - lon1) * deg2rad));
    *dist = std::acos(cosD) * 180.0 / pi;
}
