/*
 * Builds synthetic recordings in the frequency domain. add_noise adds random values into a
 * Channel's displacement spectrum. record multiplies that spectrum by an Instrument's sensitivity
 * and response and by i 2 pi f, then inverts it with fft into counts. broadband builds its
 * Instrument and normalises it through response.
 */
#include "synth_trace.h"

#include <cmath>

#include "synth_earth.h"

namespace synth {

// r >> 11 keeps the top 53 bits of the product. The added half keeps the result strictly inside
// (0, 1), so gauss never takes log(0).
double Random::uniform()
{
    // xorshift64* (Marsaglia, Vigna): 53 random bits into (0, 1).
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
    return (static_cast<double>(r >> 11) + 0.5) / 9007199254740992.0;
}

double Random::gauss()
{
    const double u1 = uniform();
    const double u2 = uniform();
    // Only the cosine deviate is used, so each call draws two uniforms.
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

void fft(std::vector<cplx> &x, int sign)
{
    const size_t n = x.size();
    // Bit-reversal permutation: j is i with its bits reversed, kept by a reversed increment; for n
    // = 8, i = 3 (011) swaps with j = 6 (110). Swapping only when i < j exchanges each pair once.
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    // No 1/N factor is applied, so the caller scales the result, as record does.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = sign * 2.0 * kPi / static_cast<double>(len);
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; k++) {
                const cplx w(std::cos(ang * static_cast<double>(k)),
                             std::sin(ang * static_cast<double>(k)));
                const cplx u = x[i + k];
                const cplx v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

cplx Instrument::response(double f) const
{
    const cplx s(0.0, 2.0 * kPi * f);
    cplx h(a0, 0.0);
    for (const cplx &z : zeros)
        h *= s - z;
    for (const cplx &p : poles)
        h /= s - p;
    return h;
}

Instrument broadband(double t0, double fa, double f0, double sensitivity)
{
    Instrument ins;
    const double h = std::sqrt(0.5);
    const double w0 = 2.0 * kPi / t0;
    const double wa = 2.0 * kPi * fa;
    ins.zeros = {cplx(0.0, 0.0), cplx(0.0, 0.0)};
    ins.poles = {cplx(-h * w0, h * w0), cplx(-h * w0, -h * w0), cplx(-h * wa, h * wa),
                 cplx(-h * wa, -h * wa)};
    ins.f0 = f0;
    ins.a0 = 1.0;
    // a0 was set to 1 just before, so response(f0) is the unnormalised gain, and its reciprocal
    // makes |H(f0)| = 1.
    ins.a0 = 1.0 / std::abs(ins.response(f0));
    ins.counts_per_ms = sensitivity;
    return ins;
}

void add_noise(Channel &ch, int n, double dt, const std::function<double(double)> &accel_db,
               Random &rng)
{
    const double df = 1.0 / (n * dt);
    for (int k = 1; k <= n / 2; k++) {
        const double f = k * df;
        const double w = 2.0 * kPi * f;
        // dB becomes power by 10^(dB/10), and acceleration density becomes displacement density by
        // dividing by w^4.
        const double p_disp = std::pow(10.0, accel_db(1.0 / f) / 10.0) / (w * w * w * w);
        // Real and imaginary parts each get variance N dt P/4, so E|D_k|^2 = N dt P/2. Bin 0 is
        // not touched, and ch.spectrum must hold at least n/2 + 1 values.
        const double sigma = std::sqrt(n * dt * p_disp / 4.0);
        const double re = sigma * rng.gauss();
        const double im = sigma * rng.gauss();
        ch.spectrum[static_cast<size_t>(k)] += cplx(re, k == n / 2 ? 0.0 : im);
    }
}

std::vector<double> record(const Channel &ch, int n, double dt, const Instrument &ins)
{
    const double df = 1.0 / (n * dt);
    std::vector<cplx> x(static_cast<size_t>(n), cplx(0.0, 0.0));
    for (int k = 1; k <= n / 2; k++) {
        const double f = k * df;
        // i 2 pi f turns displacement into velocity before the m/s response and the counts per m/s
        // apply.
        const cplx c = ins.counts_per_ms * ins.response(f) * cplx(0.0, 2.0 * kPi * f)
                       * ch.spectrum[static_cast<size_t>(k)];
        // The Nyquist bin of a real trace is real.
        x[static_cast<size_t>(k)] = k < n / 2 ? c : cplx(c.real(), 0.0);
        // Bins above Nyquist are the conjugates of those below, so the inverse transform is real.
        // Bin 0 stays zero, so the trace has no mean.
        if (k < n / 2)
            x[static_cast<size_t>(n - k)] = std::conj(c);
    }
    fft(x, +1);
    std::vector<double> out(static_cast<size_t>(n));
    for (int j = 0; j < n; j++)
        out[static_cast<size_t>(j)] = x[static_cast<size_t>(j)].real() / (n * dt);
    return out;
}

} // namespace synth
