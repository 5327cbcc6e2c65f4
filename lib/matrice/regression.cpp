/*
 * Fits a least-squares line: line_fit accumulates the sums in the scaled abscissa u, converts
 * slope, intercept and their errors back to x, and returns the residual standard deviation.
 * linear_reg calls it, then checks the conditioning of the normal equations before whether n
 * leaves the errors defined; either failure sets both errors to NaN and skips the printing.
 */
#include "regression.h"

#include <cmath>
#include <cstdio>

#include "fit_rules.h"
#include "mat_print.h"

dReaL line_fit(int n, const dReaL *x, const dReaL *y, dReaL *A, dReaL *B, dReaL *errA,
               dReaL *errB, dReaL *cond)
{
    // The sums are taken in u = (x - mean) / spread, then the line and its
    // errors are given in x.
    const scaled_abscissa s = scale_abscissa(n, x);
    line_sums sums;
    for (int i = 0; i < n; i++)
        sums.add(s.u(x[i]), y[i]);
    const dReaL a = sums.slope();
    const dReaL b = sums.intercept(a);
    dReaL ssr = 0.0;
    for (int i = 0; i < n; i++)
        ssr += pow(y[i] - (a * s.u(x[i]) + b), 2.0);
    // The residuals have n - 2 degrees of freedom, two being taken by the slope and intercept.
    const dReaL sigma = sqrt(ssr / static_cast<dReaL>(n - 2));
    *A = s.slope_in_x(a);
    *B = s.intercept_in_x(a, b);
    *errA = sums.slope_error(s, sigma);
    *errB = sums.intercept_error(s, sigma);
    if (cond)
        *cond = sums.cond();
    return sigma;
}

void linear_reg(int n, vecteur x, vecteur y, dReaL *A, dReaL *B, dReaL *errA, dReaL *errB)
{
    dReaL cond = 0.0;
    const dReaL sigma = line_fit(n, x, y, A, B, errA, errB, &cond);
    // The line's sums are its normal equations: the rules of every fit.
    if (!normal_equations_hold(cond)) {
        say_normal_equations_fail("linear_reg", cond);
        *errA = *errB = NAN;
        return;
    }
    if (!errors_defined(n, 2)) {
        const dReaL line[2] = {*A, *B};
        if (finite_to_print("linear_reg", "the fit", 2, line))
            say_errors_undefined("linear_reg", n, 2);
        *errA = *errB = NAN;
        return;
    }
    const dReaL fit[5] = {*A, *B, sigma, *errA, *errB};
    // Non-finite results stay stored as computed but are not printed.
    if (!finite_to_print("linear_reg", "the fit", 5, fit))
        return;
    printf("Residual error on linear regression  : %f\n", sigma);
    printf("Error on A: %f  error B: %f\n", *errA, *errB);
}
