// Analytic signal of a trace: its spectrum, the Hilbert envelope, the
// quadrature spectrum and the instantaneous frequency.
#ifndef QLN_ANALYTIC_SIGNAL_H
#define QLN_ANALYTIC_SIGNAL_H

// Analytic-signal spectrum in place over N bins: bins 0..N/2-1 doubled (the
// zero frequency too), bin N/2 unchanged, bins N/2+1..N-1 set to zero.
void QLN_sgn_analytique(int N, float re[], float im[]);

// x[start..end) replaced by its envelope, the modulus of the analytic signal
// (zero-padded to the power of two strictly greater than the range length).
// Returns 1; 0 with x unchanged when scratch storage fails (message printed).
int QLN_Hilbert(int start, int end, double dt, float x[]);

// Quadrature spectrum in place: bins k < N/2 multiplied by -i, (re, im)
// becomes (im, -re); bins k >= N/2 by +i, (re, im) becomes (-im, re).
void Quadrature(float re[], float im[], int N);

// Phase p[k] = atan2(re[k], im[k]) (kept as float); re[k] replaced by
// (p[k] - p[k-1]) / (2 pi dt) for k = 1..N-1, without unwrapping; re[0] kept.
void cal_freq_instant(int N, double dt, float re[], float im[]);

// x[start..end) replaced by the instantaneous frequency in Hz, from the phase
// of the trace and its quadrature, from x[start+1] on; x[start] receives the
// first quadrature sample. Returns 1; 0 with x unchanged when scratch fails.
int QLN_Freq_Instant(int start, int end, double dt, float x[]);

#endif
