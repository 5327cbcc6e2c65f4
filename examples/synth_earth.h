// The synthetic Earth of the example event: a map of tectonic regions, the
// two regionalised models ("zel", 5-degree blocks, and "ubo", 10-degree
// blocks) built from it, their files, and the paths of surface waves
// through them.
#ifndef SYNTH_EARTH_H
#define SYNTH_EARTH_H

#include <string>
#include <vector>

namespace synth {

extern const double kPi;
// Kilometres in one degree of arc (Earth radius 6371 km).
extern const double kKmPerDeg;

enum Wave { RAYLEIGH = 0, LOVE = 1 };

// One regionalised model, its tables holding the values exactly as written
// to its files.
struct Model {
    std::string name;                       // "zel" or "ubo"
    int regions = 0;                        // rows of the U and Q tables
    double block = 0.0;                     // block size R, degrees
    int rows = 0, cols = 0;                 // grid: row 0 is the band below 90N
    std::vector<int> grid;                  // rows x cols region codes
    std::vector<std::string> region_names;  // one per table row
    std::vector<double> periods[2];         // per wave, increasing, s
    std::vector<std::vector<double>> U[2];  // [wave][row][period], km/s
    std::vector<std::vector<double>> Q[2];  // [wave][row][period]
};

// The model "zel" or "ubo" of the synthetic Earth.
Model make_model(const std::string &name);

// Writes every file of the model into dir, in the layouts KORMA reads.
// False when a file cannot be written.
bool write_model(const Model &m, const std::string &dir);

// Point at distance `dist` (degrees) from (lat, lon) along azimuth `az`.
void destination(double lat, double lon, double az, double dist, double *lat2, double *lon2);

// Distance (degrees) from point 1 to point 2; azimuth at point 1 toward
// point 2 into *az and at point 2 toward point 1 into *baz (degrees).
double distance_azimuth(double lat1, double lon1, double lat2, double lon2, double *az,
                        double *baz);

// Length in degrees of the great-circle path from the epicentre (azimuth
// az, distance delta) inside each region code of the model's grid (index =
// code 0..9), from a fine sampling of the path.
std::vector<double> path_lengths(const Model &m, double lat, double lon, double az, double delta);

// Group travel time (s) at period T along a path: the sum over regions of
// length / U, the velocity of region code c read from table row c.
double group_delay(const Model &m, Wave w, const std::vector<double> &lengths, double T);

// Attenuation exponent (nepers) at period T along a path: the sum over the
// region codes c = 1..7 of length (km) x pi / (U Q T), U and Q of region c
// read from table row c - 1 (the row order of the attenuation tables).
double attenuation(const Model &m, Wave w, const std::vector<double> &lengths, double T);

} // namespace synth

#endif
