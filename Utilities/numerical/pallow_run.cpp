#include "pallow_run.h"

#include <cstdio>

#include "console.h"
#include "fatal.h"
#include "matrice.h"
#include "tool_support.h"
#include "xy_data.h"

int pallow_main(int argc, char **argv)
{
    if (argc < 2) {
        printf("narg: %d, usage: pallow FILE_to_read \n", argc);
        return 0;
    }
    const char *path = argv[1];
    const int n = count_XY_data(path);
    if (n < 3)
        qln_fatal(" %d points in %s: at least 3 are needed for a straight line\n", n, path);
    mat A = need_mat(n, 2);
    vecteur s = need_vect(2);
    vecteur x = need_vect(n);
    vecteur y = need_vect(n);
    read_XY_all(n, path, x, y);
    if (distinct_count(n, x) < 2)
        qln_fatal(" every X of %s is the same: no straight line can be fitted\n", path);

    double line[4]; // slope, intercept and their standard errors
    linear_reg(n, x, y, &line[0], &line[2], &line[1], &line[3]);
    require_finite("the linear regression", 4, line);
    printf("linear regression:  Y = %f X (+/- %f) +  %f (+/- %f) \n", line[0], line[1], line[2],
           line[3]);

    for (int i = 0; i < n; i++) {
        A[i][0] = x[i];
        A[i][1] = 1.0;
    }
    // y[0..1] receive the standard errors of the two unknowns.
    double cond = Eigen_Solve(n, 2, s, y, A);
    require_finite("the solution of Eigen_Solve", 2, s);
    require_finite("the errors of Eigen_Solve", 2, y);
    require_finite("the condition number of Eigen_Solve", 1, &cond);
    printf(" solution Eigen_Solve \n");
    for (int i = 0; i < 2; i++)
        printf("%f +/- %f\n", s[i], y[i]);
    printf(" cond nber Eigen_Solve AtA : %1.2E\n\n", cond);
    console_wait_key();

    read_XY_all(n, path, x, y);
    if (!smoothing_poly(2, n, x, y))
        qln_fatal(" pb: the polynomial fit is not finite\n");

    read_XY_all(n, path, x, y);
    cond = SVD4_Solve(n, 2, s, y, A);
    require_finite("the solution of SVD4_Solve", 2, s);
    require_finite("the condition number of SVD4_Solve", 1, &cond);
    printf(" solution SVD4_Solve \n");
    print_vect(2, s);
    printf(" cond nber Eigen_Solve AtA : %1.2E sqrt: %1.2E\n\n", cond * cond, cond);
    console_wait_key();

    read_XY_all(n, path, x, y);
    QR_Golub_solve(n, 2, s, y, A);
    require_finite("the solution of QR_Golub", 2, s);
    printf(" solution QR_Golub\n");
    print_vect(2, s);
    console_wait_key();

    free_mat(A);
    free_vect(s);
    free_vect(x);
    free_vect(y);
    printf(" fin\n");
    return 0;
}
