// Scalar helpers of the matrix library.
#ifndef QLN_MAT_SCALAR_H
#define QLN_MAT_SCALAR_H

#include "mat_types.h"

// -1 for k < 0, else +1.
int iSigne(int k);
// -1.0 for x < 0, +1.0 for x >= 0 (both zeros), 0.0 for a NaN.
dReaL dSigne(dReaL x);
// x * x.
dReaL SQR(dReaL x);
// a when a > b, else b (b also when either is a NaN).
dReaL dMAX(dReaL a, dReaL b);
// Largest of v[i0..i1-1], scanning from v[i0]; v[i0] when i1 <= i0.
dReaL dMax(int i0, int i1, vecteur v);

#endif
