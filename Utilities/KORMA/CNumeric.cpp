#include "CNumeric.h"

#include <cmath>
#include <cstdio>

#include "fatal.h"
#include "mat_scratch.h"
#include "matrice.h"

namespace {

// Most coefficients smooth_poly solves for (a polynomial of degree 4).
const int MAX_COEFFS = 5;

// Sums of a least-squares line through (x(i), y[i]) over a range.
struct line_sums {
    double n = 0.0, Sx = 0.0, Sxx = 0.0, Sy = 0.0, Syy = 0.0, Sxy = 0.0;

    // Slope and intercept of the line.
    void line(double *slope, double *intercept) const
    {
        *slope = (Sxy - Sx * Sy / n) / (Sxx - Sx * Sx / n);
        *intercept = (Sy - *slope * Sx) / n;
    }
};

template <typename Abscissa>
line_sums sums(int start, int end, Abscissa x, const double *y)
{
    line_sums s;
    s.n = end - start;
    for (int i = start; i < end; i++) {
        const double xi = x(i);
        s.Sx += xi;
        s.Sxx += xi * xi;
        s.Sy += y[i];
        s.Syy += y[i] * y[i];
        s.Sxy += xi * y[i];
    }
    return s;
}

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
    const line_sums s = sums(start, end, [](int i) { return static_cast<double>(i); }, values);
    double slope, intercept;
    s.line(&slope, &intercept);
    for (int i = start; i < end; i++)
        values[i] = values[i] - (i * slope + intercept);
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
    const line_sums s = sums(start, end, [x](int i) { return x[i]; }, y);
    s.line(slope, intercept);
    if (s.n < 3.0)
        return; // a line through two points leaves no degree of freedom
    // On an exact line rounding can leave the residual sum just below 0.
    double rss = s.Syy - *intercept * s.Sy - *slope * s.Sxy;
    if (rss < 0.0)
        rss = 0.0;
    const double sd = std::sqrt(rss / (s.n - 2.0));
    const double D = s.Sxx - s.Sx * s.Sx / s.n;
    *slope_err = sd / std::sqrt(D);
    *intercept_err = sd * std::sqrt(s.Sxx / (s.n * D));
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
    Vandermonde_matrix(n, m, x, A.get());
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
        y[s] = Horner(m, c, x[s]);
    return 1;
}
