// Regionalised Earth models: the constants of the two models, the limits of
// their tables and of a path, and the path record of one station.
#ifndef KORMA_MODEL_H
#define KORMA_MODEL_H

#include <cstdint>
#include <string>

// Region rows and period columns of the U and Q tables.
enum { KORMA_MODEL_REGIONS = 10, KORMA_MODEL_PERIODS = 100 };
// Segments a path may have, and the room for them in a path record.
enum { KORMA_PATH_SEGMENTS = 100, KORMA_PATH_ROOM = 150 };

// Constants of one model, chosen by the exact model name.
struct earth_model {
    const char *name;    // "ubo" or "zel"
    int regions;         // region rows of its tables
    double R;            // block size, degrees
    int nrow, ncol;      // region grid: latitude and longitude bands
    int rayl_periods;    // Rayleigh periods
    int love_periods;    // Love periods
    bool named_regions;  // U and Q as blocks of a region name and (period,
                         // value) pairs; else plain matrices, and Rayleigh
                         // U, Q and periods in one file
};

// The model of that name; null for any other name.
const earth_model *find_earth_model(const char *name);

// Path of a model file: dir/stem.model (stem "rvit", "mod_cro", ...).
std::string model_file(const char *dir, const char *stem, const char *model);

// The path record of one station: geometry, the segments of its path
// through the grid and the tables of the model named in the configuration.
struct mm_path {
    int32_t nper;                        // model periods
    double azimuth;                      // at the epicentre towards the station
    double distance;                     // epicentral distance, degrees
    int32_t code[KORMA_PATH_ROOM];       // region code of each segment
    double dbloc[KORMA_PATH_ROOM];       // segment length, degrees; 0 ends
    double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS]; // group velocity, km/s
    double Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS]; // quality factor
    double periods[KORMA_MODEL_PERIODS]; // model periods, s
};

#endif
