// What every least-squares fit that prints its figures requires of them
// before it prints any (docs/least-squares-fits.md): normal equations
// conditioned well enough for the digits printed, and a degree of freedom
// left for the residual error before it and the standard errors are given.
#ifndef QLN_FIT_RULES_H
#define QLN_FIT_RULES_H

#include "mat_types.h"

// The relative precision of the figures the fits print: six significant
// digits (%g, %1.5e, %f of values near 1).
constexpr dReaL FIT_PRINTED_PRECISION = 1e-6;

// 1 when normal equations whose matrix A has the condition number cond
// (the square root of that of A'A, as Eigen_Solve returns it) give their
// solution to the precision printed: solved in doubles, they leave it a
// relative error of up to cond(A'A) DBL_EPSILON, which must not pass
// FIT_PRINTED_PRECISION; so cond <= 6.7e4. 0 for a cond that is not finite
// or below 1 (no solution came out).
int normal_equations_hold(dReaL cond);
// The refusal of such a fit, on one line: "<who>: the normal equations are
// too badly conditioned for the digits printed (condition number <that of
// A'A, cond^2>, above 4.5e+09): fit refused" ("<who>: the normal equations
// are singular: fit refused" when cond^2 is not finite or cond below 1).
void say_normal_equations_fail(const char *who, dReaL cond);

// 1 when the fit of m unknowns to n equations leaves a degree of freedom
// for its residual error, which is taken with n - 2: n > m and n > 2.
// Otherwise the residual error is rounding noise or a division by zero,
// and it and the standard errors are undefined.
int errors_defined(int n, int m);
// "<who>: <n> equations for <m> unknowns leave no degree of freedom: the
// residual error and the standard errors are undefined"
void say_errors_undefined(const char *who, int n, int m);

#endif
