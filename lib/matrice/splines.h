// Cubic splines through points (x[i], y[i]) with strictly increasing x, and
// resampling on a regular grid t_k = x[0] + k dt.
#ifndef QLN_SPLINES_H
#define QLN_SPLINES_H

#include "mat_types.h"

// Second derivatives y2[0..last] of the spline through points 0..last with
// end slopes yp1, ypn; a slope above 1e16 makes that end natural (y2 = 0).
// A single point (last = 0) gets y2[0] = 0.
void QLN_spline_deriv_2nd_Order(int last, vecteur x, vecteur y, dReaL yp1, dReaL ypn,
                                vecteur y2);
// Value at t of the spline (x, y, y2) over points 0..last; beyond the ends
// the end cubics are extrapolated. Two equal bracketing abscissae: prints
// "curdonol: big problem", waits for one character on standard input (the
// wait ends at end of input: nothing waits on a closed or /dev/null
// input), 0.0.
dReaL QLN_spline_base(int last, vecteur x, vecteur y, vecteur y2, dReaL t);
// Resamples the spline through points 0..i1-i0, clamped to the slopes of the
// first and last interval, into xo[k], yo[k] for k = i0..nout-1. A single
// point gives the constant y[0]. Ends the program (status -1) when it cannot
// allocate its second derivatives.
void QLN_curdonol(int i0, int i1, int nout, dReaL dt, vecteur x, vecteur y, vecteur xo,
                  vecteur yo);

// Resamples the natural spline through the n points into xo[k], yo[k] for
// k = 0..nout-1. Returns 1; -1, writing nothing, when n < 3 or its scratch
// storage cannot be allocated.
int QLN_over_samp_non_regular(int n, int nout, dReaL dt, vecteur x, vecteur y, vecteur xo,
                              vecteur yo);
// a + u (b + u (c + u d)).
dReaL Horner_4(dReaL a, dReaL b, dReaL c, dReaL d, dReaL u);

#endif
