#include "fft.h"

#include <algorithm>
#include <climits>
#include <cmath>

int select_npfr(int n)
{
    int p = 1;
    while (p <= n) {
        if (p > INT_MAX / 2)
            return 0;
        p *= 2;
    }
    return p;
}

namespace {

// Twiddles computed ahead of their butterflies, at most this many.
const long kTwiddleRun = 256;

// Exchanges the elements into bit-reversed order (indices 1-based, as the
// stages below).
void bit_reverse(long N, float re[], float im[])
{
    long j = 1;
    for (long i = 1; i < N; i++) {
        if (i < j) {
            float t = re[i - 1];
            re[i - 1] = re[j - 1];
            re[j - 1] = t;
            t = im[i - 1];
            im[i - 1] = im[j - 1];
            im[j - 1] = t;
        }
        long k = N / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

} // namespace

void QLN_fft(int isign, int n, double dt, float re[], float im[])
{
    // Lengths in integers: an exact power of two stays itself.
    long N = 1;
    while (N < n)
        N *= 2;
    bit_reverse(N, re, im);
    // Decimation in time; the twiddle of j is (cos(pi (j-1)/le1),
    // sin(isign pi (j-1)/le1)), computed afresh, and every butterfly is
    // stored as float. The twiddles of a run of j are computed first, then
    // the run's butterflies are done block after block: the same operations
    // on the same values as a loop over j outside the blocks, in an order
    // that walks the arrays forward (that loop jumps by le from butterfly to
    // butterfly and misses the cache on long transforms).
    for (long le = 2; le <= N; le *= 2) {
        const long le1 = le / 2;
        for (long j0 = 1; j0 <= le1; j0 += kTwiddleRun) {
            const long j1 = std::min(le1, j0 + kTwiddleRun - 1);
            double wr[kTwiddleRun], wi[kTwiddleRun];
            for (long j = j0; j <= j1; j++) {
                wr[j - j0] = j == 1 ? 1.0
                                    : std::cos(M_PI * static_cast<double>(j - 1) /
                                               static_cast<double>(le1));
                wi[j - j0] = j == 1 ? 0.0
                                    : std::sin(isign * M_PI * static_cast<double>(j - 1) /
                                               static_cast<double>(le1));
            }
            for (long b = 0; b < N; b += le) {
                for (long j = j0; j <= j1; j++) {
                    const long i = b + j;
                    const long ip = i + le1;
                    const double ur = wr[j - j0], ui = wi[j - j0];
                    const double xr = re[ip - 1], xi = im[ip - 1];
                    const double tr = xr * ur - xi * ui;
                    const double ti = xr * ui + xi * ur;
                    const double ar = re[i - 1], ai = im[i - 1];
                    re[ip - 1] = static_cast<float>(ar - tr);
                    im[ip - 1] = static_cast<float>(ai - ti);
                    re[i - 1] = static_cast<float>(ar + tr);
                    im[i - 1] = static_cast<float>(ai + ti);
                }
            }
        }
    }
    // Physical scaling of the first n elements only.
    for (long k = 0; k < n; k++) {
        if (isign == -1) {
            re[k] = static_cast<float>(re[k] * dt);
            im[k] = static_cast<float>(im[k] * dt);
        } else {
            const double s = static_cast<double>(N) * dt;
            re[k] = static_cast<float>(re[k] / s);
            im[k] = static_cast<float>(im[k] / s);
        }
    }
}

void QLN_cal_modulus(int n, float re[], float im[])
{
    for (int k = 0; k < n; k++) {
        const double r = re[k], i = im[k];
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
