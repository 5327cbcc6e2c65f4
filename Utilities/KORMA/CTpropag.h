// Group travel time of surface waves through a regionalised Earth model:
// the model readers, the path of the great circle through the block grid
// (Cobloc2) with its step routines, and the travel time itself.
// Grid: nrow x ncol one-digit codes, row 0 the band just below 90°N, column
// 0 the band east of 0°; blocks of R degrees (see docs/korma-models.md).
//
// Path points carry latitude and longitude in degrees and the path angle c,
// 180 minus the local azimuth of the course (0 due south, 180 due north).
// J is the east-west direction: +1 east, -1 west, 0 a meridian course.
#ifndef KORMA_CTPROPAG_H
#define KORMA_CTPROPAG_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "korma_model.h"

class CTpropag {
public:
    // Travel time (s) of wave 0 Rayleigh / else Love through `model`: period
    // 0, the shortest over model periods <= per_max (1e20 when none); else at
    // the first period whose whole seconds equal it. Exits -1 on file failure
    // (a model file that is no regular file, a log that cannot be written).
    double Calcul_Tpropag_R_L(int wave, int period, double per_min, double per_max,
                              double epi_lat, double epi_lon, double sta_lat, double sta_lon,
                              const char *station, const char *model_dir, const char *log_dir,
                              const char *model);

    // Walks the great circle leaving the epicentre at `azimuth` over the grid
    // of grid_path; writes code[k], dbloc[k] per segment (at most 100, adding
    // up to `distance`). Exits -1 when a file cannot be opened, read or
    // (cobloc.log) written.
    void Cobloc2(double epi_lat, double epi_lon, double sta_lat, double sta_lon,
                 double azimuth, double distance, int32_t *code, double *dbloc,
                 const char *grid_path, int nrow, int ncol, double R, const char *log_dir);

    // Point i where the course from point i-1 crosses the parallel to its
    // north (south): lat[i] and c[i]. J 0 copies point i-1.
    void cross_parallel_north(int i, int J, double R, double *lat, double *lon, double *c);
    void cross_parallel_south(int i, int J, double R, double *lat, double *lon, double *c);

    // Longitude step from point i-1 to point i on a parallel crossing:
    // writes lon[i] = lon[i-1] + the step and returns the step (degrees).
    double lon_step_at_parallel(int i, int J, double *lat, double *lon, double *c);

    // Latitude of the next parallel on a meridian course from point i-1
    // (southward when c[i-1] is 0, northward when it is 180).
    double step_along_meridian(int i, double R, const double *lat, const double *c);

    // Arcsine and arccosine in radians, the argument clamped to [-1, 1].
    double asin_clamped(double x);
    double acos_clamped(double x);

    // The readers below read their file whole (a byte-order mark at its
    // start skipped; numbers separated by any white space) and keep what
    // they read while a korma_tables_kept lives. Each exits -1 with
    // " pb to read %s \n" when the file ends before its layout does, and
    // with a message naming the path and the line (" pb to read %s line
    // %d: ...") at a word that is no number (it must scan whole: "1.5x" is
    // none), a number that is not finite, a velocity or Q not above 0, or
    // a word after the last number of the layout.

    // Reads `regions` blocks of a region name and `periods` pairs (period,
    // value) into table[r][k]; echoes them into `echo` when not null.
    void read_model_table(const char *path, int regions, int periods,
                          double (*table)[KORMA_MODEL_PERIODS], FILE *echo = nullptr);

    // Reads rows x cols velocities or Q into table, row by row.
    void read_model_matrix(const char *path, int rows, int cols,
                           double (*table)[KORMA_MODEL_PERIODS]);

    // Reads `periods` records: the period (above 0 and above the one
    // before), then U and Q of each region row.
    void read_rayl_u_q_t(const char *path, int regions, int periods,
                         double (*U)[KORMA_MODEL_PERIODS], double (*Q)[KORMA_MODEL_PERIODS],
                         double *period_list);

    // Reads `count` numbers into list: periods, each above 0 and above the
    // one before. Exits -1 as above, and naming the path and the line at a
    // period that breaks that order.
    void read_model_periods(const char *path, int count, double *list);

    // Reads the nrow x ncol one-digit codes of the region grid at path,
    // row by row, with or without white space between them (kept while a
    // korma_tables_kept lives). Exits -1 when the file cannot be opened
    // ("\nERROR \xEF\xBF\xBDopening %s\n"), a code cannot be read
    // (" pb to read %s\n") or anything but white space follows the last.
    std::vector<int> read_grid(const char *path, int nrow, int ncol);
};

#endif
