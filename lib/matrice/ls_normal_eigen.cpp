// Least squares through the normal equations, inverted with their eigen
// decomposition.
#include <cmath>
#include <cstdio>

#include "eigen_sym.h"
#include "fit_rules.h"
#include "least_squares.h"
#include "mat_ops.h"
#include "mat_print.h"
#include "mat_scratch.h"

// Builds Inv = V diag(1/lambda) V' by dividing row i of V' by lambda[i]; returns without writing
// Inv when scratch storage fails.
void Eigen_Inv(int n, vecteur lambda, mat V, mat Inv)
{
    scratch_mat T(alloc_mat(n, n));
    if (!T)
        return;
    transpose(n, n, V, T.get());
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            T.get()[i][j] = T.get()[i][j] / lambda[i];
    prod_mat(n, n, n, V, T.get(), Inv);
}

dReaL Eigen_Solve(int n, int m, vecteur x, vecteur b, mat A, mat cov)
{
    if (!lsq_dims_ok("Eigen_Solve", n, m))
        return 0.0;
    scratch_mat N(alloc_mat(m, m)), At(alloc_mat(m, n)), V(alloc_mat(m, m));
    scratch_vect r(alloc_vect(m)), lambda(alloc_vect(m)), f(alloc_vect(n));
    if (!N || !At || !V || !r || !lambda || !f) {
        printf("Eigen_Solve: no storage for %d equations\n", n);
        return 0.0;
    }
    // N = A'A through transpose + prod_mat, exactly symmetric; r = A'b.
    transpose(n, m, A, At.get());
    prod_mat(m, n, m, At.get(), A, N.get());
    prod_mat_vect(m, n, At.get(), b, r.get());
    const dReaL c = sqrt(eigenV2_TQLI(m, N.get(), lambda.get(), V.get()));
    // N is reused for (A'A)^-1 after eigenV2_TQLI has read it; x, the standard errors and cov all
    // come from this inverse.
    Eigen_Inv(m, lambda.get(), V.get(), N.get());
    prod_mat_vect(m, m, N.get(), r.get(), x);
    // Errors only where the solution holds its digits and a degree of
    // freedom is left; otherwise they are not a number, and the reason is
    // printed in place of the residual error.
    const int refused = !normal_equations_hold(c);
    const int undefined = !errors_defined(n, m);
    // On either failure b[0..m) and, when given, cov are filled with NaN, and only c is returned.
    if (refused || undefined) {
        if (refused)
            say_normal_equations_fail("Eigen_Solve", c);
        else
            say_errors_undefined("Eigen_Solve", n, m);
        for (int i = 0; i < m; i++) {
            b[i] = NAN;
            if (cov)
                for (int j = 0; j < m; j++)
                    cov[i][j] = NAN;
        }
        return c;
    }
    prod_mat_vect(n, m, A, x, f.get());
    dReaL ssr = 0.0;
    for (int i = 0; i < n; i++)
        ssr += (b[i] - f.get()[i]) * (b[i] - f.get()[i]);
    // Three points with ssr = 1/6 give sigma = sqrt((1/6) / 1) = 0.408248.
    const dReaL sigma = sqrt(ssr / (n - 2.0));
    if (finite_to_print("Eigen_Solve", "the residual error", 1, &sigma))
        printf("Residual error on regression : %f\n", sigma);
    // b[i] becomes sigma times the root of the i-th diagonal of (A'A)^-1, and cov = sigma^2
    // (A'A)^-1; b[m..n) keeps its values.
    for (int i = 0; i < m; i++)
        b[i] = sqrt(N.get()[i][i]) * sigma;
    if (cov)
        for (int i = 0; i < m; i++)
            for (int j = 0; j < m; j++)
                cov[i][j] = N.get()[i][j] * sigma * sigma;
    return c;
}

// Solves a square system through the eigen decomposition of A itself, with no dimension check;
// returns 0 when storage fails, otherwise the value from eigenV2_TQLI.
dReaL Eigen_Solve_square(int n, vecteur x, vecteur b, mat A)
{
    scratch_mat V(alloc_mat(n, n)), Inv(alloc_mat(n, n));
    scratch_vect lambda(alloc_vect(n));
    if (!V || !Inv || !lambda)
        return 0.0;
    const dReaL ratio = eigenV2_TQLI(n, A, lambda.get(), V.get());
    Eigen_Inv(n, lambda.get(), V.get(), Inv.get());
    prod_mat_vect(n, n, Inv.get(), b, x);
    return ratio;
}
