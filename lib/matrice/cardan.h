// Closed-form eigenproblem of a real symmetric 3 x 3 matrix: real roots of
// its characteristic cubic by Cardan's formula, rounded to 10 decimals, and
// the unit eigenvector of one eigenvalue by Cramer's rule. Every result is
// printed on standard output.
#ifndef QLN_CARDAN_H
#define QLN_CARDAN_H

#include "mat_types.h"

// Real roots of a x^3 + b x^2 + c x + d = 0 (a != 0) into roots[0..2]: with
// |delta| < 30 three roots (largest, smallest, middle); otherwise the single
// root in roots[0] and 0 in roots[1], roots[2]. Prints the reduced cubic.
void QLN_Cardan_eigen_val(dReaL a, dReaL b, dReaL c, dReaL d, dReaL roots[3]);
// Real cube root of -q/2 + sign sqrt(delta) (sign +1 or -1).
dReaL QLN_Cardan_uv(dReaL sign, dReaL delta, dReaL q);
// -1.0 for x < 0, +1.0 for x > 0, 0.0 for zero or a NaN.
dReaL QLN_Cardan_sgn(dReaL x);
// x rounded to 10 decimals, halves away from zero.
dReaL QLN_Cardan_round(dReaL x);
// Unit eigenvector v (x, y, z) of the symmetric matrix (a11 a22 a33 on the
// diagonal, a12 a13 a23 above it) for the eigenvalue lambda; printed. For a
// multiple eigenvalue, one unit vector of its eigenspace.
void QLN_Cardan_eigen_vect(dReaL a11, dReaL a22, dReaL a33, dReaL a12, dReaL a13, dReaL a23,
                           dReaL lambda, dReaL v[3]);
// c0 + x (c1 + x (c2 + x c3)).
dReaL QLN_Horner3(dReaL c0, dReaL c1, dReaL c2, dReaL c3, dReaL x);

#endif
