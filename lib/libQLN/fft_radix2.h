// The plain radix-2 decimation-in-time transform: bit reversal and butterfly
// stages, without scaling. fft_core runs it for a sign other than -1 and +1
// (whose twiddles are not those of a DFT, and are kept as they were) and when
// its twiddle tables cannot be allocated. Every butterfly is computed in
// double and stored in T (so a float transform rounds after each stage); the
// twiddle of j is (cos(pi (j-1)/half), sin(sign pi (j-1)/half)), computed
// afresh, never by recurrence.
#ifndef QLN_FFT_RADIX2_H
#define QLN_FFT_RADIX2_H

#include <algorithm>
#include <cmath>

namespace fft_radix2 {

// Twiddles computed ahead of their butterflies, at most this many.
const long kTwiddleRun = 256;

// Exchanges re and im into bit-reversed order (N a power of two).
template <typename T>
void bit_reverse(long N, T re[], T im[])
{
    long j = 1;
    for (long i = 1; i < N; i++) {
        if (i < j) {
            std::swap(re[i - 1], re[j - 1]);
            std::swap(im[i - 1], im[j - 1]);
        }
        long k = N / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

// Bit reversal then the butterflies of the N-point transform, in place.
// The twiddles of a run of j are computed first, then the run's butterflies
// are done block after block: the same operations on the same values as a
// loop over j outside the blocks, in an order that walks the arrays forward
// (that loop jumps by le from butterfly to butterfly and misses the cache
// on long transforms).
template <typename T>
void transform(long N, int sign, T re[], T im[])
{
    const double pi = 4.0 * std::atan(1.0);
    bit_reverse(N, re, im);
    for (long le = 2; le <= N; le *= 2) {
        const long half = le / 2;
        for (long j0 = 1; j0 <= half; j0 += kTwiddleRun) {
            const long j1 = std::min(half, j0 + kTwiddleRun - 1);
            double wr[kTwiddleRun], wi[kTwiddleRun];
            for (long j = j0; j <= j1; j++) {
                wr[j - j0] = j == 1 ? 1.0 : std::cos(pi * static_cast<double>(j - 1) /
                                                     static_cast<double>(half));
                wi[j - j0] = j == 1 ? 0.0 : std::sin(sign * pi * static_cast<double>(j - 1) /
                                                     static_cast<double>(half));
            }
            for (long b = 0; b < N; b += le) {
                for (long j = j0; j <= j1; j++) {
                    const long p = b + j - 1, q = p + half;
                    const double ur = wr[j - j0], ui = wi[j - j0];
                    const double xr = re[q], xi = im[q];
                    const double tr = xr * ur - xi * ui;
                    const double ti = xr * ui + xi * ur;
                    const double ar = re[p], ai = im[p];
                    re[q] = static_cast<T>(ar - tr);
                    im[q] = static_cast<T>(ai - ti);
                    re[p] = static_cast<T>(ar + tr);
                    im[p] = static_cast<T>(ai + ti);
                }
            }
        }
    }
}

} // namespace fft_radix2

#endif
