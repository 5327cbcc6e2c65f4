// Sliding-window spectra of one trace in decibels below the largest
// amplitude of a frequency band.
#ifndef TF_ANALYSIS_H
#define TF_ANALYSIS_H

#include "tyvold_records.h"

// Windows and band of a trace range, as the analysis derives them.
struct tf_plan {
    int iLen;  // window length, samples: dLen/dt truncated, at most n/4
    int step;  // iLen/2
    int nwin;  // (n - iLen)/step, at least 2
    int npfr;  // FFT length: the power of two above iLen
    int nfreq; // npfr/2
    double Df; // 1/(npfr dt), Hz
    int kmin;  // band [kmin, kmax) of frequency indices: fmin/Df, at least 0
    int kmax;  // fmax/Df, at most nfreq
};

// Sets dLen (WINDOW_LEN_Sec, or 50 dt when it is exactly 0), fmin (FMIN)
// and fmax (FMAX, lowered to 1/(4 dt) when above it) of *p from the
// command-line values and p->dt.
void tf_resolve_defaults(tf_param *p, double window_len, double fmin, double fmax);

// Derives the plan of n samples at dt with windows of dLen s and the band
// [fmin, fmax] Hz. Returns null, or why such a trace cannot be analysed
// (sampling interval not a positive number, window under 2 samples, empty
// band); nothing is printed.
const char *tf_make_plan(int n, double dt, double dLen, double fmin, double fmax, tf_plan *plan);

// Replaces x[i], n1 <= i < n2, by 20 log10(ref / x[i]) (in double, stored
// as float): 0 for ref, positive below it.
void convert_2_DB(int n1, int n2, double ref, float x[]);

// Analyses signal[ideb..ifin) with p's dt, dLen, fmin, fmax, window_type
// and smoothing: fills nfreq, nwin, iLen, step, Df and TF (the previous TF
// is released), printing the plan and the maximum found. Returns null, or
// why the trace cannot be analysed (see tf_make_plan; storage that cannot
// be allocated; spectra that are not finite), with TF released and null.
const char *QLN_TF_select_window(tf_param *p, const float *signal);

#endif
