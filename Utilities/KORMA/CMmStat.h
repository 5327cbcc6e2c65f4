// Network statistics of one wave type after the station loop: the mean
// mantle magnitude with its spread, Mw and Mo before and after removing
// outlying stations, the mean magnitude per period and, for Rayleigh waves,
// straight-line fits of that mean against frequency.
#ifndef KORMA_CMMSTAT_H
#define KORMA_CMMSTAT_H

#include "korma_records.h"

class CMmStat {
public:
    // Writes the wave's ('R' or 'L') per-period table, Rayleigh fit line and
    // summary blocks (console, result_path); compacts Mm_sta, count = kept
    // stations. Returns 1; exits -1 when a table cannot be opened or written
    // (" pb to write %s\n").
    int cal_mm_stat(char wave, const char *result_path, mm_accumulator *acc,
                    const mm_config *cfg);

    // Appends to `path` the mean magnitude (above 0.5) of every band index
    // over the accepted stations. Exits -1 when the table cannot be opened or
    // written.
    void write_mm_vs_period(char wave, const char *path, const mm_accumulator *acc);

    // Appends to `path` one line: the origin time and three straight-line
    // fits of the mean magnitude (above 0) against frequency. Zeros where a
    // fit has fewer than 3 points. Exits -1 when the table cannot be opened
    // or written.
    void write_linear_fits(char wave, const char *path, const mm_accumulator *acc,
                           const mm_config *cfg);

    // Mean of the n values above 0.5, with their population standard
    // deviation in *spread; both 0.0 when no value is above 0.5.
    double mm_mean_std(int n, double *spread, const double *values);

    // Keeps the values within mean +- 1.8 spread (bounds included), moved to
    // the front in their order; returns how many were kept.
    int remove_extrema(int n, double mean, double spread, double *values);
};

#endif
