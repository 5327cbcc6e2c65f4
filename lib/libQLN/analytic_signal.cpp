#include "analytic_signal.h"

#include <cmath>

#include "fft.h"
#include "fft_work.h"

void QLN_sgn_analytique(int N, float re[], float im[])
{
    for (int k = 0; k < N; k++) {
        if (k < N / 2) {
            re[k] *= 2.0f;
            im[k] *= 2.0f;
        } else if (k > N / 2) {
            re[k] = 0.0f;
            im[k] = 0.0f;
        }
    }
}

namespace {

// The spectrum of x[start, end) (fft_work_open), in_spectrum on it, the
// inverse transform, in_time on the result, written back to the range.
// Returns 0, leaving x alone, when the range cannot be transformed.
template <typename InSpectrum, typename InTime>
int through_spectrum(int start, int end, double dt, float x[], InSpectrum in_spectrum,
                     InTime in_time)
{
    fft_work w;
    if (!fft_work_open(&w, start, end, dt, x))
        return 0;
    in_spectrum(w);
    QLN_fft(1, w.N, dt, w.re, w.im);
    in_time(w);
    fft_work_close(&w, start, x);
    return 1;
}

} // namespace

int QLN_Hilbert(int start, int end, double dt, float x[])
{
    return through_spectrum(
        start, end, dt, x, [](fft_work &w) { QLN_sgn_analytique(w.N, w.re, w.im); },
        [](fft_work &w) {
            // Plain modulus: a zero sample of the analytic signal has envelope 0.
            for (int k = 0; k < w.N; k++) {
                const double r = w.re[k], i = w.im[k];
                w.re[k] = static_cast<float>(std::sqrt(r * r + i * i));
            }
        });
}

void Quadrature(float re[], float im[], int N)
{
    for (int k = 0; k < N; k++) {
        const float r = re[k], i = im[k];
        if (k < N / 2) {
            re[k] = i;
            im[k] = -r;
        } else {
            re[k] = -i;
            im[k] = r;
        }
    }
}

void cal_freq_instant(int N, double dt, float re[], float im[])
{
    if (N <= 0)
        return;
    // The phase of the previous bin is all the scratch needed; it is held
    // as float, as a phase array of the trace type would hold it.
    float prev = static_cast<float>(std::atan2(static_cast<double>(re[0]), static_cast<double>(im[0])));
    for (int k = 1; k < N; k++) {
        const float cur =
            static_cast<float>(std::atan2(static_cast<double>(re[k]), static_cast<double>(im[k])));
        re[k] = static_cast<float>((static_cast<double>(cur) - prev) / (2.0 * M_PI * dt));
        prev = cur;
    }
}

int QLN_Freq_Instant(int start, int end, double dt, float x[])
{
    return through_spectrum(
        start, end, dt, x, [](fft_work &w) { Quadrature(w.re, w.im, w.N); },
        [&](fft_work &w) {
            // re holds the quadrature signal; im receives the trace itself
            // (zero beyond the range), so the phase is atan2(quadrature,
            // trace).
            for (int k = 0; k < w.N; k++)
                w.im[k] = k < w.L ? x[start + k] : 0.0f;
            cal_freq_instant(w.N, dt, w.re, w.im);
        });
}
