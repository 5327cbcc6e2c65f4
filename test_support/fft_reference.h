// Reference for the FFT tests of the library and of KORMA: the naive DFT,
// X[k] = sum of x[j] exp(i sign 2 pi j k / N), taken bin by bin with the
// angle reduced exactly (j k mod N) and the sums in long double, so that it
// is far more accurate than the tolerances it checks.
#ifndef QLN_FFT_REFERENCE_H
#define QLN_FFT_REFERENCE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace fft_test {

// The bins compared at length N: all of them up to 1024 points, else 256
// spread over the whole range at varying offsets, and the last one.
inline std::vector<size_t> bins(size_t N)
{
    std::vector<size_t> k;
    if (N <= 1024) {
        for (size_t b = 0; b < N; b++)
            k.push_back(b);
        return k;
    }
    const size_t step = N / 256;
    for (size_t b = 0; b < 256; b++)
        k.push_back(b * step + (b * 37) % step);
    k.push_back(N - 1);
    return k;
}

// Largest distance, over bins(N), between the spectrum re, im and scale
// times the naive DFT of x_re, x_im, relative to the rms amplitude of that
// scaled DFT (scale times the root of the input's energy, by Parseval).
template <typename T>
double dft_error(const std::vector<T> &x_re, const std::vector<T> &x_im, int sign, double scale,
                 const T *re, const T *im)
{
    const size_t N = x_re.size();
    const long double pi = std::acos(-1.0L);
    std::vector<long double> c(N), s(N);
    for (size_t m = 0; m < N; m++) {
        const long double a = 2 * pi * static_cast<long double>(m) / static_cast<long double>(N);
        c[m] = std::cos(a);
        s[m] = sign * std::sin(a);
    }
    long double energy = 0;
    for (size_t j = 0; j < N; j++)
        energy += static_cast<long double>(x_re[j]) * x_re[j] +
                  static_cast<long double>(x_im[j]) * x_im[j];
    const long double rms = std::sqrt(energy) * std::fabs(scale);
    double worst = 0;
    for (size_t k : bins(N)) {
        long double sr = 0, si = 0;
        for (size_t j = 0, m = 0; j < N; j++, m = (m + k) % N) {
            sr += x_re[j] * c[m] - x_im[j] * s[m];
            si += x_re[j] * s[m] + x_im[j] * c[m];
        }
        const long double er = re[k] - sr * scale, ei = im[k] - si * scale;
        worst = std::max(worst, static_cast<double>(std::sqrt(er * er + ei * ei) / rms));
    }
    return worst;
}

} // namespace fft_test

#endif
