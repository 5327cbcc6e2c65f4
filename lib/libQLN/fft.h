// Power-of-two FFT of float traces with physical scaling, FFT lengths, modulus
// and power-spectral-density normalisation of a spectrum.
// A spectrum is a pair of float arrays re, im of N elements; bin k stands for
// k / (N dt) Hz below N/2 and (k - N) / (N dt) Hz above.
#ifndef QLN_FFT_H
#define QLN_FFT_H

// Smallest power of two strictly greater than n (2n for a power of two, 1
// for n <= 0); 0 when that length does not fit in an int (n >= 2^30).
int select_npfr(int n);

// In-place transform over N = smallest power of two >= n: X[k] = sum of
// x[j] exp(i isign 2 pi j k / N); re and im hold N elements. Elements 0..n-1
// are then multiplied by dt (isign -1) or divided by N dt (any other isign).
void QLN_fft(int isign, int n, double dt, float re[], float im[]);

// re[k] = sqrt(re[k]² + im[k]²) for k < n; a zero or NaN sum gives exactly
// 1.0 so that later logarithms stay finite. im is left as it was.
void QLN_cal_modulus(int n, float re[], float im[]);

// x[k] divided by sqrt(n dt) for k < n.
void QLN_c_PSD(int n, double dt, float x[]);

#endif
