// Fourier-series fit of a trace range, with its coefficient table.
#ifndef QLN_FOURIER_SERIES_H
#define QLN_FOURIER_SERIES_H

// Fits A0 + sum over k = 1..ncoef-1 of A_k cos(2 pi k f0 t) + B_k sin(...) to
// x[start..end) (t = (i - start) dt; npts > end - 1 sizes the series array),
// writes the table "QLN_Fourier_Coef.txt" under $QLN_LOG (else, unset or
// empty, the current directory; never through a link: a table that cannot
// be written is reported), then replaces x by the series (mode 0) or the residual (other
// modes). Returns 1; 0 with x unchanged when ncoef <= 0, the range is empty
// or negative, npts < end, or scratch storage fails (a message each).
int QLN_CoefFourier(int mode, int start, int end, int ncoef, int npts, double dt, double f0, float x[]);

#endif
