/*
 * Scales a trace range in place or fills it with a sinusoid.
 */
#include "scaling.h"

#include <cmath>

void mul_scal(int start, int end, double f, float x[])
{
    for (int i = start; i < end; i++)
        x[i] = static_cast<float>(x[i] * f);
}

void QLN_sinusoid(int start, int end, double f, double dt, float x[])
{
    // k starts at 0, so x[start] is always 0.
    for (int k = 0; k < end - start; k++)
        x[start + k] = static_cast<float>(100 * std::sin(2 * M_PI * f * dt * k));
}
