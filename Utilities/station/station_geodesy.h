// Distance and azimuth of yelt and zandor: the library's steps on
// geocentric latitudes with this programs' own factor (1 - 1/297^2). In a
// namespace of its own, apart from the library's yelt of another factor.
#ifndef STATION_GEODESY_H
#define STATION_GEODESY_H

namespace station {

// Tangent of the geocentric latitude over that of the geographic one.
const double geocentric_factor = 0.9999886632883266;
const double pi = 3.141592653589793;

// Stores the angular distance (degrees) between point 1 and point 2 in
// *dist and returns the azimuth at point 1 towards point 2, degrees
// clockwise from north in [0, 360). Latitudes and longitudes in degrees,
// north and east positive (a negative longitude has 360 added). Returns 0
// towards the north pole, 180 towards the south pole, 0 for coinciding
// points (distance 0) and for antipodes whose computed cosine of the
// distance is exactly -1; at other antipodes, and near them, the azimuth
// is what rounding makes of an undefined direction. Never NaN for finite
// coordinates.
double yelt(double *dist, double lat1, double lon1, double lat2, double lon2);

// The distance that yelt stores, in *dist; no azimuth.
void dist_epi(double *dist, double lat1, double lon1, double lat2, double lon2);

} // namespace station

#endif
