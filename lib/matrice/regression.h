// Straight-line least-squares regression.
#ifndef QLN_REGRESSION_H
#define QLN_REGRESSION_H

#include "mat_types.h"

// Fits y = A x + B to the n points (x[i], y[i]); stores the slope *A, the
// intercept *B and their standard errors *errA, *errB (n - 2 degrees of
// freedom) and prints the residual error and the two errors. Nothing is
// checked before: n < 3, equal abscissae or abscissae too close together
// for their squares give non-finite values, which are stored as they come
// and not printed ("linear_reg: the fit is not finite\n" instead).
void linear_reg(int n, vecteur x, vecteur y, dReaL *A, dReaL *B, dReaL *errA, dReaL *errB);

#endif
