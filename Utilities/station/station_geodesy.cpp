#include "station_geodesy.h"

#include "geodesy.h"

namespace station {

namespace {

double east_positive(double lon)
{
    return (lon < 0.0) ? lon + 360.0 : lon;
}

} // namespace

double yelt(double *dist, double lat1, double lon1, double lat2, double lon2)
{
    const double az = geocentric_yelt(geocentric_factor, true, dist, lat1, lon1, lat2, lon2);
    // The same point: rounding may leave cos D a hair under 1, which gives
    // a tiny distance and an arbitrary azimuth.
    if (lat1 == lat2 && east_positive(lon1) == east_positive(lon2)) {
        *dist = 0.0;
        return 0.0;
    }
    // A zero azimuth computed from -0 sines would print as "-0.0".
    return az + 0.0;
}

void dist_epi(double *dist, double lat1, double lon1, double lat2, double lon2)
{
    yelt(dist, lat1, lon1, lat2, lon2);
}

} // namespace station
