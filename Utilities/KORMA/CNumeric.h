// KORMA's numeric helpers on arrays of doubles, in place over the half-open
// index range [start, end): scaling, mean and trend removal, a straight-line
// fit with standard errors and a least-squares polynomial detrend.
#ifndef KORMA_CNUMERIC_H
#define KORMA_CNUMERIC_H

class CNumeric {
public:
    // values[i] *= factor over the range.
    void scale_values(int start, int end, double factor, double *values);

    // Subtracts the mean of the range from each of its values; an empty
    // range changes nothing.
    void remove_mean(int start, int end, double *values);

    // Subtracts the least-squares line through (i, values[i]), i the
    // absolute index; a single sample becomes 0, an empty range stays.
    void remove_linear_trend(int start, int end, double *values);

    // Fits y = slope x + intercept over the range and writes the four
    // results with the standard errors (n - 2 degrees of freedom). All 0
    // for an empty range; errors 0 below 3 points; one point: slope 0, y.
    void fit_line(int start, int end, double *slope, double *intercept, double *slope_err,
                  double *intercept_err, const double *x, const double *y);

    // Subtracts from values[start..end) the least-squares polynomial of
    // degree `order` in time (i - start) * dt. Returns 1; 0 with the values
    // unchanged when the fit is refused (see smooth_poly).
    int remove_poly_trend(int order, int start, int end, double *values, double dt);

    // Replaces y[0..n) by the values at x of its least-squares polynomial of
    // m coefficients. Returns 1; 0, y unchanged, when m is not in 1..5, m > n,
    // or the solver gives no finite coefficients (after a message).
    int smooth_poly(int m, int n, double *x, double *y);
};

#endif
