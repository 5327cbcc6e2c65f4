// Tests only: references for the signal-processing routines (a naive DFT,
// a filter's steady-state gain) and reproducible noise.
#ifndef QLN_SIGNAL_CHECKS_H
#define QLN_SIGNAL_CHECKS_H

#include <cmath>
#include <complex>
#include <vector>

namespace dsp_test {

// Naive DFT in double: X[k] = sum of x[j] exp(i sign 2 pi j k / N).
inline std::vector<std::complex<double>> naive_dft(const std::vector<std::complex<double>> &x, int sign)
{
    const size_t N = x.size();
    std::vector<std::complex<double>> X(N);
    for (size_t k = 0; k < N; k++) {
        std::complex<double> s = 0;
        for (size_t j = 0; j < N; j++) {
            const double a = sign * 2.0 * M_PI * static_cast<double>((j * k) % N) / static_cast<double>(N);
            s += x[j] * std::complex<double>(std::cos(a), std::sin(a));
        }
        X[k] = s;
    }
    return X;
}

// Deterministic pseudo-random samples in [-1, 1).
inline std::vector<float> noise(size_t n, unsigned seed)
{
    std::vector<float> v(n);
    unsigned s = seed;
    for (auto &x : v) {
        s = s * 1103515245u + 12345u;
        x = static_cast<float>((s >> 8) % 65536) / 32768.0f - 1.0f;
    }
    return v;
}

// Gain of a filter at f Hz from its steady state: apply(x) filters a sine of
// total samples in place; the amplitude of its response is then measured by
// projection over the last window samples (a whole number of periods).
template <typename Apply>
double steady_gain(double f, double dt, int total, int window, Apply apply)
{
    std::vector<float> x(total);
    for (int k = 0; k < total; k++)
        x[k] = static_cast<float>(std::sin(2 * M_PI * f * k * dt));
    apply(x);
    double a = 0, b = 0;
    for (int k = total - window; k < total; k++) {
        a += x[k] * std::sin(2 * M_PI * f * k * dt);
        b += x[k] * std::cos(2 * M_PI * f * k * dt);
    }
    return 2.0 / window * std::sqrt(a * a + b * b);
}

} // namespace dsp_test

#endif
