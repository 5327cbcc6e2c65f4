// KORMA's double-precision spectral routines: FFT, modulus, end tapers,
// triangular smoothing, unit conversion, the period band of a spectrum and
// its text file, and the signal-to-noise ratio. Spectrum index j stands for
// the frequency j * df; index 0, the zero frequency, is never in a band.
#ifndef KORMA_CFOURIER_H
#define KORMA_CFOURIER_H

#include <cstdint>

class CFourier {
public:
    // State of one window's analysis, filled and owned by the caller; the
    // routines below never read it and take everything as arguments.
    int32_t np_select = 0; // samples in the analysis window
    int32_t np_fft = 0;    // FFT length, then (halved) the number of bins
    double Df = 0.0;       // frequency step of the spectrum, Hz
    double *tRE = nullptr; // real parts, then the amplitude spectrum
    double *tIM = nullptr; // imaginary parts

    // Smallest power of two strictly greater than n (2n for a power of two);
    // 0 when it does not fit in an int.
    int select_npfr(int n);

    // In-place transform of re, im (n points): sign -1 is forward,
    // X[k] = dt * sum x[j] exp(-2 pi i jk/n); any other sign divides by n dt.
    // Returns 1; 0, with nothing changed, when n is not a power of two >= 1.
    int fft(double dt, double *re, double *im, int n, int sign);

    // re[i] = sqrt(re[i]² + im[i]²) for i < n; 1.0 where the sum is not > 0.
    void cal_modulus(double *re, double *im, int n);

    // Writes "dir/type_station_location.xls": a header line, then one row
    // (period, amp[j]) for each bin 1 <= j < n with fmin <= j df <= fmax.
    // Returns the rows written; 0 after " pb to open %s " when the file
    // cannot be created (a link at its name is not followed). Exits with -1
    // after " pb to write %s\n" when it cannot be written whole.
    int write_spectrum_xls(int n, double df, const char *dir, const char *station,
                           const char *type, const char *location, double fmax, double fmin,
                           const double *amp);

    // Periodic Hanning and Hamming windows over x[start..end), in place.
    void hanning(int start, int end, double *x);
    void hamming(int start, int end, double *x);

    // x[j] /= 2 pi j df for 1 <= j < nptx, repeated `times` times; x[0]
    // stays. times 1 turns velocity into displacement, 2 acceleration.
    void divide_by_omega(int times, int nptx, double df, double *x);

    // 7-point triangular smoothing (weights 1 2 3 4 3 2 1 over 16) of
    // x[start..end) from unsmoothed neighbours; the three values at each end
    // stay. A range of fewer than 7 values is left as it is. size: unused.
    void lissage_triang(int start, int end, int size, double *x);

    // Quarter-cosine tapers over the first and the last n/5 samples of
    // x[0..n), from 0 to 1 and back; nothing when n/5 < 2.
    void taper_ends(int n, double *x);

    // Copies the bins 1 <= j < n with fmin <= j df <= fmax (after printing
    // " npFreq..."): period[k] = 1/(j df), value[k] = amp[j], k from 0.
    // Returns k, the count; periods decrease with k.
    int select_band(int n, double df, double fmax, double fmin, const double *amp,
                    double *period, double *value);

    // snr[i] = signal[i] / noise[i] for i < n; 0.1 where noise[i] <= 0.
    void signal_noise_ratio(int n, const double *signal, const double *noise, double *snr);
};

#endif
