// Epicentral distance and azimuth. Latitudes and longitudes in degrees,
// north and east positive; distances are angles in degrees.
#ifndef QLN_GEODESY_H
#define QLN_GEODESY_H

// Distance to *dist and azimuth at point 1 towards point 2 on geocentric
// latitudes (factor (1 - 1/297)^2). Returns the azimuth in [0, 360) from
// north; 0 towards a pole or for coincident points; NaN for antipodes.
double yelt(double *dist, double lat1, double lon1, double lat2, double lon2);

// Spherical distance between the points on geographic latitudes, in
// degrees, written to *dist.
void dist_epi(double *dist, double lat1, double lon1, double lat2, double lon2);

#endif
