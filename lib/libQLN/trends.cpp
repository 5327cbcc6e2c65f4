/*
 * Removes a trend from the slice x[start..end) of a float trace in place: its mean, a
 * least-squares line in the sample index, a least-squares polynomial in time k dt, or a lagged
 * running average. The functions share no state.
 */
#include "trends.h"

#include <cstdio>

#include "fatal.h"
#include "matrice.h"

void QLN_centrage(int start, int end, float x[])
{
    const int N = end - start;
    if (N <= 0)
        return;
    double s = 0;
    for (int i = start; i < end; i++)
        s += x[i];
    const double mean = s / N;
    for (int i = start; i < end; i++)
        x[i] = static_cast<float>(x[i] - mean);
}

void QLN_trend(int start, int end, float x[])
{
    const int N = end - start;
    // One sample has no slope (the line's denominator is 0).
    if (N < 2)
        return;
    remove_index_line(start, end, x);
}

void QLN_remove_trend(int start, int end, int degree, double dt, float x[])
{
    const int N = end - start;
    if (N <= 0)
        return;
    vecteur t = alloc_vect(N);
    if (t == nullptr)
        qln_fatal(" pb to alloc z_in \n");
    vecteur y = alloc_vect(N);
    if (y == nullptr)
        qln_fatal(" pb to alloc z_out \n");
    for (int k = 0; k < N; k++) {
        t[k] = k * dt;
        y[k] = x[start + k];
    }
    // Only a fit that smoothing_poly accepts is subtracted, sample by sample against y; otherwise
    // x keeps its values.
    if (smoothing_poly(degree + 1, N, t, y))
        for (int k = 0; k < N; k++)
            x[start + k] = static_cast<float>(x[start + k] - y[k]);
    free_vect(t);
    free_vect(y);
}

int QLN_lta(double a, double b, int start, int end, float x[])
{
    if (end <= start)
        return 1;
    fvecteur avg = alloc_fvect(end);
    if (avg == nullptr) {
        printf(" insufficient  space for calloc in l_ta !\n");
        return 0;
    }
    // The average starts from the first sample.
    avg[start] = x[start];
    // avg[i+1] takes x[i], not x[i+1]. With a = b = 0.5 and samples 2, 4, 6, 8 this gives 2, 2, 3,
    // 4.5, which leaves 0, 2, 3, 3.5.
    for (int i = start; i < end - 1; i++)
        avg[i + 1] = static_cast<float>(a * avg[i] + b * x[i]);
    for (int i = start; i < end; i++)
        x[i] = static_cast<float>(static_cast<double>(x[i]) - avg[i]);
    free_fvect(avg);
    return 1;
}
