// Work spectrum of the routines that transform one trace range (envelope,
// instantaneous frequency, attenuation). Internal to the library.
#ifndef QLN_FFT_WORK_H
#define QLN_FFT_WORK_H

#include "matrice.h"

struct fft_work {
    int L;        // length of the trace range
    int N;        // transform length: power of two strictly greater than L
    fvecteur re;  // trace, then its spectrum
    fvecteur im;
};

// Allocates re and im of N zero-filled floats, copies x[start..end) into re
// and takes the forward transform (isign -1, n = N, dt). Prints " pb to alloc
// xRE\n" or " pb to alloc yIM\n" and returns 0 when the storage cannot be had
// (nothing is left allocated); else returns 1.
int fft_work_open(fft_work *w, int start, int end, double dt, const float x[]);

// Copies re[0..L) into x[start..start+L) and releases the storage.
void fft_work_close(fft_work *w, int start, float x[]);

#endif
