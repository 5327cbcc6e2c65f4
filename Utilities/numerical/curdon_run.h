// curdon: resamples the curve of a two-column data file on a finer regular
// grid by cubic splines and writes it beside the input ("<file>_interp").
#ifndef NUMERICAL_CURDON_RUN_H
#define NUMERICAL_CURDON_RUN_H

// curdon REGULAR|NON_REGULAR DT FILE_NAME. Only the exact word "REGULAR"
// selects the clamped spline for regular input; any other word selects the
// natural spline over irregular abscissae. Returns Process_XY's result;
// ends with -1 after the usage for a wrong argument count, and after a
// message for a DT that is not a number > 0.
int curdon_main(int argc, char **argv);

// Most points of a new grid: enough for a day of samples at 100 per second,
// and a bound on what one run allocates (two vectors of doubles, 160 MB)
// and writes.
enum { CURDON_MAX_POINTS = 10000000 };

// Resamples the file at path with the new interval dt (> 0) and writes
// "<path>_interp". Returns 1 when written; 0, writing nothing, when dt would
// give fewer points than the file holds (the first interval stands for the
// whole file, so a first interval of 0 or less ends here too). Ends with -1
// after a message when the output path does not fit, the file holds fewer
// than 2 points (3 in the irregular mode), a later X is not above the one
// before it, the grid would exceed CURDON_MAX_POINTS points or the curve
// is not finite.
int Process_XY(int regular, double dt, const char *path);

// Number of points of the new grid, n old_dt / dt: its nearest integer when
// within 1e-9 relative of it (so rounding in the ratio of two decimal
// intervals does not drop a point), else truncated toward zero. Not
// bounded: it may be negative, huge or infinite.
double new_point_count(int n, double old_dt, double dt);

#endif
