// Regionalised Earth models: the constants of the two models, the limits of
// their tables and of a path, and the path record of one station.
#ifndef KORMA_MODEL_H
#define KORMA_MODEL_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

struct mm_config;

// Reads every Earth-model file a SAC_ASCII run of cfg reads (the "zel"
// files of the travel time, those of MODEL_NAME for the attenuation, both
// region grids) with the checks of their readers, before anything is made:
// exits with -1 at the first file that breaks its layout, naming the file
// and the line. False, after a message, when no "zel" period is at or
// below PER_MAX_SEC (no window could be placed), or when the band
// PER_MIN_SEC..PER_MAX_SEC is not within MODEL_NAME's Rayleigh or Love
// periods (PER_MIN_SEC's whole seconds at least the first, PER_MAX_SEC at
// most the last): the attenuation of a band period outside them would not
// be corrected. True for a MODEL_NAME that is no model (check_config's).
bool earth_model_files_usable(const mm_config *cfg);

// Path of a model file: dir/stem.model (stem "rvit", "mod_cro", ...).
std::string model_file(const char *dir, const char *stem, const char *model);

// While one lives, the model tables and region grids are read from their
// files once and kept: a run reads the same few files for every station.
// Outside it (the default) every reading opens the file again.
class korma_tables_kept {
public:
    korma_tables_kept();
    ~korma_tables_kept();
    korma_tables_kept(const korma_tables_kept &) = delete;
    korma_tables_kept &operator=(const korma_tables_kept &) = delete;
};

// A table as read from its file: the values in reading order and, for a
// model table, the text echoed into the travel-time log.
struct kept_table {
    std::vector<double> values;
    std::string echo;
    std::string written; // identity of the file written from it, if any
};

// Identity of the regular file at path (device, inode, size, change and
// modification times), read without following a link; empty when there is
// no regular file there.
std::string file_identity(const char *path);

// The table kept under key; null when none is, or nothing is kept.
const kept_table *find_kept_table(const std::string &key);
// Keeps t under key while a korma_tables_kept lives; otherwise nothing.
void keep_table(const std::string &key, kept_table t);
// Forgets the table kept under key, if any.
void drop_kept_table(const std::string &key);

// An output rewritten again and again in a run (the log of the last path):
// while a korma_tables_kept lives it stays open, and each rewrite replaces
// the text in place, sparing an open, a truncation and a close. Opens path
// for writing (rewound when kept); null when it cannot be opened.
FILE *open_rewritten(const char *path);
// Ends one rewrite of f: cuts what an earlier, longer text left and
// flushes (kept), or closes f. Exits with -1 after " pb to write %s\n"
// when anything failed.
void end_rewrite(FILE *f, const char *path);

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
