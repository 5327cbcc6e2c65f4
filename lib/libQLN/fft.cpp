/*
 * Puts fft_core's unscaled power-of-two transform into physical units for float traces, and adds
 * FFT lengths, spectral modulus and PSD normalisation. QLN_fft rounds n up to a power of two,
 * transforms all N points, then scales only the first n.
 */
#include "fft.h"

#include <climits>
#include <cmath>

#include "fft_core.h"

int select_npfr(int n)
{
    int p = 1;
    while (p <= n) {
        // Tested before doubling so p never overflows: n = 2^30 reaches p = 2^30 > INT_MAX / 2 and
        // gives 0.
        if (p > INT_MAX / 2)
            return 0;
        p *= 2;
    }
    return p;
}

void QLN_fft(int isign, int n, double dt, float re[], float im[])
{
    // Lengths in integers: an exact power of two stays itself.
    long N = 1;
    // For example n = 1000 gives N = 1024; n <= 0 leaves N = 1.
    while (N < n)
        N *= 2;
    fft_core::transform(N, isign, re, im);
    // Physical scaling of the first n elements only.
    if (isign == -1) {
        for (long k = 0; k < n; k++) {
            re[k] = static_cast<float>(re[k] * dt);
            im[k] = static_cast<float>(im[k] * dt);
        }
    } else {
        // Any isign but -1 divides by N dt; elements n..N-1 stay unscaled.
        const double s = static_cast<double>(N) * dt;
        for (long k = 0; k < n; k++) {
            re[k] = static_cast<float>(re[k] / s);
            im[k] = static_cast<float>(im[k] / s);
        }
    }
}

void QLN_cal_modulus(int n, float re[], float im[])
{
    for (int k = 0; k < n; k++) {
        const double r = re[k], i = im[k];
        // Squared in double, so 1e-30 does not underflow; a NaN sum also fails s > 0 and gives
        // 1.0.
        const double s = r * r + i * i;
        re[k] = s > 0 ? static_cast<float>(std::sqrt(s)) : 1.0f;
    }
}

void QLN_c_PSD(int n, double dt, float x[])
{
    const double s = std::sqrt(static_cast<double>(n) * dt);
    for (int k = 0; k < n; k++)
        x[k] = static_cast<float>(x[k] / s);
}
