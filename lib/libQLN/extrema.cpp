/*
 * Scans float trace ranges for extremes, widening each sample to double to compare it. The pair
 * helpers choose between two doubles with a single comparison.
 */
#include "extrema.h"

#include <cmath>

float h_maxi(int start, int end, const float *x)
{
    double m = x[start];
    for (int i = start; i < end; i++)
        if (static_cast<double>(x[i]) > m)
            m = x[i];
    return static_cast<float>(m);
}

float h_mini(int start, int end, const float *x)
{
    double m = x[start];
    for (int i = start; i < end; i++)
        if (static_cast<double>(x[i]) < m)
            m = x[i];
    return static_cast<float>(m);
}

double dMini(double a, double b)
{
    return (b > a) ? a : b;
}

double dMaxi(double a, double b)
{
    return (a > b) ? a : b;
}

double get_maxi(int start, int end, int *index, const float *x)
{
    // m starts at the signed x[start]. Since |x[start]| >= x[start], the first sample always wins,
    // so *index is set for any non-empty range.
    double m = x[start];
    for (int i = start; i < end; i++) {
        const double v = std::fabs(static_cast<double>(x[i]));
        if (v >= m) {
            m = v;
            *index = i;
        }
    }
    return m;
}
