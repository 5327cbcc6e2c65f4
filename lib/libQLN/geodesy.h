// Epicentral distance and azimuth. Latitudes and longitudes in degrees,
// north and east positive; distances are angles in degrees.
#ifndef QLN_GEODESY_H
#define QLN_GEODESY_H

// Distance to *dist and azimuth at point 1 towards point 2 on geocentric
// latitudes (factor (1 - 1/297)^2). Returns the azimuth in [0, 360) from
// north; 0 towards a pole or for coincident points; NaN for antipodes.
double yelt(double *dist, double lat1, double lon1, double lat2, double lon2);

// yelt's steps on geocentric latitudes whose tangent is factor times the
// geographic one. With zero_at_antipodes set, antipodal points (cos D = -1,
// where every direction leads to point 2) give the azimuth 0 instead of the
// formula's undefined value.
double geocentric_yelt(double factor, bool zero_at_antipodes, double *dist, double lat1,
                       double lon1, double lat2, double lon2);

// Spherical distance between the points on geographic latitudes, in
// degrees, written to *dist.
void dist_epi(double *dist, double lat1, double lon1, double lat2, double lon2);

#endif
