/*
 * Multiplies samples of x[start..end) in place by a taper or window; nothing is allocated or
 * returned. The two cosine tapers scale only ntap samples at one or both ends of the range. The
 * five windows go through apply_window, which passes each formula the position k and the length N
 * as doubles, so the factors depend only on the position within the range.
 */
#include "tapers.h"

#include <cmath>

namespace {

// x[start + k] multiplied by w(k, N) over the whole range.
template <typename Window>
void apply_window(int start, int end, float x[], Window w)
{
    // A range with end <= start gives N <= 0 and changes nothing.
    const int N = end - start;
    for (int k = 0; k < N; k++)
        x[start + k] = static_cast<float>(x[start + k] * w(static_cast<double>(k), static_cast<double>(N)));
}

} // namespace

void QLN_ponder_1(int start, int end, int ntap, float x[])
{
    // An ntap of 1 would make the divisor 2 (ntap - 1) zero. With ntap 3 the factors are 0,
    // sin(pi/4) and 1.
    if (ntap < 2 || end - start <= ntap)
        return;
    for (int k = 0; k < ntap; k++)
        x[start + k] = static_cast<float>(x[start + k] * std::sin(k * M_PI / (2.0 * (ntap - 1))));
}

void QLN_Hanning_general(int start, int end, int ntap, float x[])
{
    if (end - start <= ntap)
        return;
    for (int k = 0; k < ntap; k++)
        x[start + k] = static_cast<float>(x[start + k] * std::sin(k * M_PI / (2.0 * ntap)));
    // The tail's last factor is cos((ntap - 1) pi / (2 ntap)), which is never 0. With N 6 and ntap
    // 2, the tail changes only x[5], by cos(pi/4).
    for (int m = 0; m < ntap; m++) {
        const int i = end - ntap + m;
        x[i] = static_cast<float>(x[i] * std::cos(m * M_PI / (2.0 * ntap)));
    }
}

void QLN_Hanning(int start, int end, float x[])
{
    apply_window(start, end, x, [](double k, double N) { return 0.5 * (1 - std::cos(2 * M_PI * k / N)); });
}

void QLN_Hamming(int start, int end, float x[])
{
    apply_window(start, end, x, [](double k, double N) { return 0.54 - 0.46 * std::cos(2 * M_PI * k / N); });
}

void QLN_Blackman(int start, int end, float x[])
{
    apply_window(start, end, x, [](double k, double N) {
        return 0.42 - 0.5 * std::cos(2 * M_PI * k / N) + 0.08 * std::cos(4 * M_PI * k / N);
    });
}

void QLN_BlackmanExact(int start, int end, float x[])
{
    const double a0 = 0.4265907136715391, a1 = 0.4965606190885641, a2 = 0.07684866723989682;
    apply_window(start, end, x, [&](double k, double N) {
        return a0 - a1 * std::cos(2 * M_PI * k / N) + a2 * std::cos(4 * M_PI * k / N);
    });
}

void QLN_Exponantial(int start, int end, float x[])
{
    apply_window(start, end, x, [](double k, double N) {
        const double c = k - N / 2;
        return std::exp(-M_PI * M_PI * c * c / (N * N));
    });
}
