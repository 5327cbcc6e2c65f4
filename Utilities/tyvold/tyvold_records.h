// tyvold's run records: the directories and selection of the run, the
// analysis parameters and matrix of the current trace, and the plot record
// of one trace. Path buffers use the library's path width.
#ifndef TYVOLD_RECORDS_H
#define TYVOLD_RECORDS_H

#include <cstdint>

#include "libQLN.h"

// Width of the directory fields of tf_paths.
enum { TF_DIR_WIDTH = 780 };
// Width of the names of the plot script's files (figure, script, grid,
// colour table).
enum { TF_SCRIPT_NAME = 160 };
// Rows of the name table of one listing.
enum { TF_MAX_FILES = 500 };

// Directories and selection of the run, from the command line.
struct tf_paths {
    char dir_in[TF_DIR_WIDTH];      // DIR_IN, the directory listed
    char dir_in_copy[TF_DIR_WIDTH]; // DIR_IN again; trace paths are formed from it
    char dir_out[TF_DIR_WIDTH];     // DIR_OUT
    char format[16];                // FORMAT: "SAC_ASCII" or "SAC_BIN"
    char select[QLN_PATH];          // SELECT, the name pattern
};

// Analysis parameters and results, reused for every trace.
struct tf_param {
    int nfreq;        // spectral values kept per window: npfr/2
    int nwin;         // windows, the rows of TF
    int iLen;         // window length, samples
    int step;         // advance between window starts, samples: iLen/2
    int ideb;         // first sample analysed (0)
    int ifin;         // end of the analysed range, exclusive: the sample count
    double dt;        // sampling interval, s
    double Df;        // frequency step of the spectra, Hz: 1/(npfr dt)
    double fmin;      // lower band frequency, Hz
    double fmax;      // upper band frequency, Hz, after the cap at 1/(4 dt)
    double dLen;      // window length, s
    fmat TF;          // nwin x nfreq decibels below the band maximum; null before the first trace
    float *signal;    // the current trace's samples, owned by the trace loop
    char station[32]; // station of the current trace
    char channel[68]; // channel (component) of the current trace
    int window_type;  // taper: 2 Hamming, 3 Blackman, 4 Hanning, 5 Gaussian, else cosine ends
    uint8_t smoothing; // non-zero: each modulus spectrum is smoothed before use
};

// What the plot script of one trace is made from: read back from the trace
// text file and the grid file, plus the paths.
struct tf_plot {
    int16_t day, month, year, hour, minute, second; // trace start, from the text file
    double tmin, tmax;  // smallest and largest time of the grid rows, s
    double time_step;   // time between grid rows, s
    double Fmin, Fmax;  // band, Hz, from the grid header
    double Df;          // frequency step, Hz, from the grid header
    double DB_min, DB_max; // decibel range of the grid rows
    double maxi, mini;  // extremes of the trace
    char channel[8];
    char station[16];
    char tf_file[QLN_PATH];     // grid file
    char signal_file[QLN_PATH]; // trace text file
    char log_dir[QLN_PATH];     // DIR_OUT
    int kmin, kmax;             // smallest and largest frequency index of the grid rows
    double trace_end;           // time of the trace's last sample, s, from the text file
};

#endif
