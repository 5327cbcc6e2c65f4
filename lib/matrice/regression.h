// Straight-line least-squares regression.
#ifndef QLN_REGRESSION_H
#define QLN_REGRESSION_H

#include "mat_types.h"
#include "scaled_abscissa.h"

// Fits y = A x + B to the n points (x[i], y[i]) by the regression sums,
// taken in x shifted by its mean and divided by its spread (any offset of x
// keeps its digits); stores the slope *A, the intercept *B and their
// standard errors *errA, *errB (n - 2 degrees of freedom) in x and prints
// the residual error and the two errors. Nothing is checked before: equal
// abscissae or a line beyond the range of doubles give non-finite values,
// which are stored as they come and not printed ("linear_reg: the fit is
// not finite\n" instead). The rules of fit_rules.h hold: normal equations
// too badly conditioned (equal abscissae among them) print their refusal,
// and n = 2 leaves the errors undefined, which it says; the errors are
// then stored as not a number.
void linear_reg(int n, vecteur x, vecteur y, dReaL *A, dReaL *B, dReaL *errA, dReaL *errB);

// The same line, silently and with no rule applied: *A, *B, *errA, *errB
// as the sums give them; *cond, when given, receives the condition number
// of the line's design in u (line_sums::cond). Returns the residual
// standard deviation sigma.
dReaL line_fit(int n, const dReaL *x, const dReaL *y, dReaL *A, dReaL *B, dReaL *errA,
               dReaL *errB, dReaL *cond = nullptr);

// Subtracts from v[start..end) (end - start >= 2) its least-squares line
// against the absolute index i, the sums and the line taken in u of
// scale_index_range.
template <typename T>
void remove_index_line(int start, int end, T *v)
{
    const scaled_abscissa s = scale_index_range(start, end);
    line_sums sums;
    for (int i = start; i < end; i++)
        sums.add(s.u(i), v[i]);
    const dReaL a = sums.slope();
    const dReaL b = sums.intercept(a);
    for (int i = start; i < end; i++)
        v[i] = static_cast<T>(v[i] - (a * s.u(i) + b));
}

#endif
