#include "CNumeric.h"

#include <cmath>
#include <cstdio>

#include "fatal.h"
#include "mat_scratch.h"
#include "matrice.h"

namespace {

// Most coefficients smooth_poly solves for (a polynomial of degree 4).
const int MAX_COEFFS = 5;

} // namespace

void CNumeric::scale_values(int start, int end, double factor, double *values)
{
    for (int i = start; i < end; i++)
        values[i] = factor * values[i];
}

void CNumeric::remove_mean(int start, int end, double *values)
{
    if (end <= start)
        return;
    double sum = 0.0;
    for (int i = start; i < end; i++)
        sum += values[i];
    const double mean = sum / (end - start);
    for (int i = start; i < end; i++)
        values[i] = values[i] - mean;
}

void CNumeric::remove_linear_trend(int start, int end, double *values)
{
    if (end <= start)
        return;
    if (end - start == 1) {
        // One sample: its own line passes through it.
        values[start] = 0.0;
        return;
    }
    remove_index_line(start, end, values);
}

void CNumeric::fit_line(int start, int end, double *slope, double *intercept, double *slope_err,
                        double *intercept_err, const double *x, const double *y)
{
    *slope = *intercept = *slope_err = *intercept_err = 0.0;
    if (end <= start)
        return;
    if (end - start == 1) {
        *intercept = y[start];
        return;
    }
    double errors[2];
    line_fit(end - start, x + start, y + start, slope, intercept, &errors[0], &errors[1]);
    // A line through two points leaves no degree of freedom: no errors.
    if (end - start >= 3) {
        *slope_err = errors[0];
        *intercept_err = errors[1];
    }
}

int CNumeric::remove_poly_trend(int order, int start, int end, double *values, double dt)
{
    const int n = end - start;
    if (n <= 0)
        return 1;
    scratch_vect t(alloc_vect(n));
    if (!t)
        qln_fatal(" pb to alloc vx \n");
    scratch_vect fit(alloc_vect(n));
    if (!fit)
        qln_fatal(" pb to alloc vy \n");
    for (int i = start; i < end; i++) {
        t.get()[i - start] = (i - start) * dt;
        fit.get()[i - start] = values[i];
    }
    if (smooth_poly(order + 1, n, t.get(), fit.get()) == 0)
        return 0;
    for (int i = start; i < end; i++)
        values[i] = values[i] - fit.get()[i - start];
    return 1;
}

int CNumeric::smooth_poly(int m, int n, double *x, double *y)
{
    printf(" lissage polynomial d'ordre : %d sur %d pts ( patience... )\n", m, n);
    if (m < 1 || m > MAX_COEFFS) {
        printf(" pb to fit %d coefficients: 1 to %d\n", m, MAX_COEFFS);
        return 0;
    }
    if (n < 1)
        return 0;
    scratch_mat A(alloc_mat(n, m));
    if (!A)
        qln_fatal("%s", ""); // ends without a message
    scratch_vect fitted(alloc_vect(n));
    if (!fitted)
        qln_fatal_after_key(" pb to alloc polys: %d\n ", n);
    // The Vandermonde matrix of u = (x - mean) / spread: powers of x taken
    // around zero lose the fit's digits when x lies far from it.
    const scaled_abscissa sc = scale_abscissa(n, x);
    for (int s = 0; s < n; s++)
        for (int p = 0; p < m; p++)
            A.get()[s][p] = expo_f(sc.u(x[s]), p);
    // The solver overwrites its right-hand side: solve on a copy of y.
    double *f = fitted.get();
    for (int s = 0; s < n; s++)
        f[s] = y[s];
    double c[MAX_COEFFS] = {0.0, 0.0, 0.0, 0.0, 0.0};
    if (QR_Golub_solve(n, m, c, f, A.get()) != 1)
        return 0;
    for (int p = 0; p < m; p++) {
        if (!std::isfinite(c[p])) {
            printf(" pb to fit %d coefficients on %d pts\n", m, n);
            return 0;
        }
    }
    for (int s = 0; s < n; s++)
        y[s] = Horner(m, c, sc.u(x[s]));
    return 1;
}
