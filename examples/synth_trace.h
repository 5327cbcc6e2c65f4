// Synthetic seismograms: dispersed wave packets of a prescribed spectral
// amplitude, seismic noise of a prescribed power spectrum, and the
// recording instrument, built in the frequency domain.
#ifndef SYNTH_TRACE_H
#define SYNTH_TRACE_H

#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

using cplx = std::complex<double>;

// Reproducible random numbers: 64-bit xorshift-multiply generator and
// Gaussian deviates by the Box-Muller transform (no library distribution,
// whose output differs between standard libraries).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    double uniform(); // in (0, 1)
    double gauss();   // mean 0, variance 1

private:
    uint64_t state_;
};

// In-place radix-2 FFT of x (size a power of two): X[k] = sum x[j] e^(sign 2 pi i jk/N).
void fft(std::vector<cplx> &x, int sign);

// Instrument: normalised poles and zeros (rad/s) and the gain of the
// recording in counts per m/s.
struct Instrument {
    std::vector<cplx> zeros, poles;
    double a0 = 1.0;           // normalisation: |H(f0)| = 1
    double f0 = 0.02;          // normalisation frequency, Hz
    double counts_per_ms = 1.0; // sensitivity, SAC SCALE
    cplx response(double f) const;
};

// A velocity-flat broadband instrument: corner period t0 (s), damping
// 0.707, an anti-alias pole pair at fa (Hz), normalised at f0.
Instrument broadband(double t0, double fa, double f0, double sensitivity);

// One channel's ground displacement spectrum on the grid f_k = k/(N dt),
// k = 0..N/2 (m.s), to be recorded.
struct Channel {
    std::vector<cplx> spectrum;
};

// Displacement noise: acceleration power density in dB re 1 (m/s^2)^2/Hz
// at period T, turned into random spectral values of the N-point grid
// (one-sided density P gives E|D_k|^2 = N dt P / 2).
void add_noise(Channel &ch, int n, double dt, const std::function<double(double)> &accel_db,
               Random &rng);

// Counts recorded by the instrument: the inverse transform of
// sensitivity x H(f) x i 2 pi f x D(f), n samples at dt from time 0.
std::vector<double> record(const Channel &ch, int n, double dt, const Instrument &ins);

} // namespace synth

#endif
