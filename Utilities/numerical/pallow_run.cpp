#include "pallow_run.h"

#include <algorithm>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "console.h"
#include "fatal.h"
#include "matrice.h"
#include "tool_support.h"
#include "xy_data.h"

namespace {

// s = (a, b) of y = a u + b becomes the slope and intercept in x.
void line_in_x(const scaled_abscissa &sx, double *s)
{
    const double a = s[0];
    s[0] = sx.slope_in_x(a);
    s[1] = sx.intercept_in_x(a, s[1]);
}

// err[0..1] = the standard errors of that slope and intercept, from cov,
// the covariance of (a, b); 0 when a variance came out negative.
int line_errors_in_x(const scaled_abscissa &sx, mat cov, double *err)
{
    // In the order of powers: the intercept's coefficient first.
    double row0[2] = {cov[1][1], cov[1][0]}, row1[2] = {cov[0][1], cov[0][0]};
    double *rows[2] = {row0, row1};
    double e[2];
    if (!errors_in_x(2, sx, rows, e))
        return 0;
    err[0] = e[1];
    err[1] = e[0];
    return 1;
}

} // namespace

int pallow_main(int argc, char **argv)
{
    if (argc < 2) {
        printf("narg: %d, usage: pallow FILE_to_read \n", argc);
        return 0;
    }
    const char *path = argv[1];
#ifdef __GLIBC__
    // Every solver allocates and releases scratch of the data's size (16 MB
    // a matrix at a million points): glibc's allocator is asked to keep
    // released memory in the heap for the next one rather than give it back
    // to the system, to be faulted in afresh page by page (5 to 40 % more
    // time at a million points without it). A refusal costs only that time.
    (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
    (void)mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    const int n = count_XY_data(path);
    if (n < 3)
        qln_fatal(" %d points in %s: at least 3 are needed for a straight line\n", n, path);
    mat A = need_mat(n, 2);
    vecteur s = need_vect(2);
    vecteur x = need_vect(n);
    vecteur y = need_vect(n);
    read_XY_all(n, path, x, y);
    // The file is read once: each later fit starts again from its
    // ordinates (Eigen_Solve leaves its errors in y, smoothing_poly the
    // fitted values); no fit writes x.
    vecteur y0 = need_vect(n);
    std::copy(y, y + n, y0);
    if (std::all_of(x, x + n, [&](double v) { return v == x[0]; }))
        qln_fatal(" every X of %s is the same: no straight line can be fitted\n", path);

    double line[4]; // slope, intercept and their standard errors
    linear_reg(n, x, y, &line[0], &line[2], &line[1], &line[3]);
    require_finite("the linear regression", 4, line);
    printf("linear regression:  Y = %f X (+/- %f) +  %f (+/- %f) \n", line[0], line[1], line[2],
           line[3]);

    // The solvers work in u = (x - mean) / spread, whatever the offset of
    // x; their slope and intercept, and the errors, are given in x.
    const scaled_abscissa sx = scale_abscissa(n, x);
    for (int i = 0; i < n; i++) {
        A[i][0] = sx.u(x[i]);
        A[i][1] = 1.0;
    }
    mat cov = need_mat(2, 2);
    double cond = Eigen_Solve(n, 2, s, y, A, cov);
    if (!normal_equations_hold(cond))
        qln_fatal(" pb: the straight line of %s is refused\n", path); // Eigen_Solve said why
    line_in_x(sx, s);
    if (!line_errors_in_x(sx, cov, y))
        qln_fatal(" pb: a variance of Eigen_Solve came out negative: no error can be given\n");
    require_finite("the solution of Eigen_Solve", 2, s);
    require_finite("the errors of Eigen_Solve", 2, y);
    require_finite("the condition number of Eigen_Solve", 1, &cond);
    printf(" solution Eigen_Solve \n");
    for (int i = 0; i < 2; i++)
        printf("%f +/- %f\n", s[i], y[i]);
    printf(" cond nber Eigen_Solve AtA : %1.2E\n\n", cond);
    console_wait_key();

    restore_Y_data(n, path, y0, y);
    if (!smoothing_poly(2, n, x, y))
        qln_fatal(" pb: the polynomial fit of %s is refused\n", path); // smoothing_poly said why

    restore_Y_data(n, path, y0, y);
    cond = SVD4_Solve(n, 2, s, y, A);
    line_in_x(sx, s);
    require_finite("the solution of SVD4_Solve", 2, s);
    require_finite("the condition number of SVD4_Solve", 1, &cond);
    printf(" solution SVD4_Solve \n");
    print_vect(2, s);
    printf(" cond nber Eigen_Solve AtA : %1.2E sqrt: %1.2E\n\n", cond * cond, cond);
    console_wait_key();

    restore_Y_data(n, path, y0, y);
    QR_Golub_solve(n, 2, s, y, A);
    line_in_x(sx, s);
    require_finite("the solution of QR_Golub", 2, s);
    printf(" solution QR_Golub\n");
    print_vect(2, s);
    console_wait_key();

    free_mat(A);
    free_mat(cov);
    free_vect(s);
    free_vect(x);
    free_vect(y);
    free_vect(y0);
    printf(" fin\n");
    return 0;
}
