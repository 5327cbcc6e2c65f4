/*
 * Applies or removes attenuation: fft_work_open yields the padded spectrum of the range, each bin
 * is scaled, then the inverse QLN_fft and fft_work_close write the trace back.
 */
#include "attenuation.h"

#include <cmath>

#include "fft.h"
#include "fft_work.h"

void QLN_anelastic_fct_sismic(int sign, int N, double p1, double p3, double p2, double dt, float re[],
                              float im[])
{
    for (int k = 0; k < N; k++) {
        if (k == N / 2)
            continue;
        // Bins above N/2 are the negative frequencies: the factor of their
        // positive mirror keeps the inverse transform real.
        const int kp = k < N / 2 ? k : N - k;
        const double f = kp / (N * dt);
        // Example: N=16, dt=0.5, p1=100, p3=50, p2=4 gives f = k/8 and e = pi k/16.
        const double e = M_PI * f * p1 / (p3 * p2);
        const double g = std::exp(sign * e);
        re[k] = static_cast<float>(re[k] * g);
        im[k] = static_cast<float>(im[k] * g);
    }
}

int QLN_Q_FACTOR(int sign, int start, int end, double p1, double p2, double p3, double dt, float x[])
{
    fft_work w;
    if (!fft_work_open(&w, start, end, dt, x))
        return 0;
    // QLN_Q_FACTOR takes p2 before p3, while this call passes p3 first.
    QLN_anelastic_fct_sismic(sign, w.N, p1, p3, p2, dt, w.re, w.im);
    QLN_fft(1, w.N, dt, w.re, w.im);
    fft_work_close(&w, start, x);
    return 1;
}
