/*
 * Brackets a spectral edit of a trace range. fft_work_open copies the range into zero-padded
 * buffers of length N and transforms them forward, and the caller then works on re and im.
 * fft_work_close writes the first L values of re back into x and frees both buffers; it takes no
 * inverse transform itself and needs a successful open first.
 */
#include "fft_work.h"

#include <cstdio>

#include "fft.h"

int fft_work_open(fft_work *w, int start, int end, double dt, const float x[])
{
    w->L = end > start ? end - start : 0;
    w->N = select_npfr(w->L);
    // A length beyond an int counts as storage that cannot be had.
    w->re = w->N > 0 ? alloc_fvect(w->N) : nullptr;
    if (w->re == nullptr) {
        printf(" pb to alloc xRE\n");
        return 0;
    }
    w->im = alloc_fvect(w->N);
    if (w->im == nullptr) {
        printf(" pb to alloc yIM\n");
        free_fvect(w->re);
        w->re = nullptr;
        return 0;
    }
    for (int k = 0; k < w->L; k++)
        w->re[k] = x[start + k];
    QLN_fft(-1, w->N, dt, w->re, w->im);
    return 1;
}

void fft_work_close(fft_work *w, int start, float x[])
{
    for (int k = 0; k < w->L; k++)
        x[start + k] = w->re[k];
    free_fvect(w->re);
    free_fvect(w->im);
    w->re = w->im = nullptr;
}
