// The two text files of a trace read back into its plot record: the plot
// script needs the extents of the data.
#ifndef TF_READBACK_H
#define TF_READBACK_H

#include "tyvold_records.h"

// Reads the trace text file at path: start date (line 1), extremes,
// station and channel (line 2), and the time range of its rows (its end
// also into trace_end). Prints what it reads; a file that cannot be opened
// leaves *plot as it was after " pb to open : <path> (<reason>)\n".
// Returns the number of rows read, -1 when the file cannot be opened.
int read_signal_file(const char *path, tf_plot *plot);

// Reads the grid file at path: time step, frequency step and band
// (line 2), the time, frequency index and decibel ranges of its rows. The
// ranges start at 1e60 or INT_MAX (minima) and 0 (maxima), also when the
// file cannot be opened (" pb to open : <path> (<reason>)\n"). Returns the
// number of rows read, -1 when the file cannot be opened.
int read_TF_file(const char *path, tf_plot *plot);

#endif
