/*
 * Sign, square and maximum helpers for integers, doubles and vector ranges.
 */
#include "mat_scalar.h"

int iSigne(int k) { return (k < 0) ? -1 : 1; }

dReaL dSigne(dReaL x)
{
    if (x < 0.0)
        return -1.0;
    if (x >= 0.0)
        return 1.0;
    return 0.0; // NaN
}

dReaL SQR(dReaL x) { return x * x; }

dReaL dMAX(dReaL a, dReaL b) { return (a > b) ? a : b; }

dReaL dMax(int i0, int i1, vecteur v)
{
    dReaL m = v[i0];
    // A NaN in v[i0] stays the result, since every >= test against it is false.
    for (int k = i0; k < i1; k++)
        if (v[k] >= m)
            m = v[k];
    return m;
}
