#include "poly_fit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "eigen_sym.h"
#include "fit_rules.h"
#include "least_squares.h"
#include "mat_print.h"
#include "mat_scratch.h"
#include "scaled_abscissa.h"

namespace {

// Storage the fits cannot do without: the program ends without a message
// when it cannot be had.
template <typename T>
T required(T storage)
{
    if (!storage)
        exit(-1);
    return storage;
}

// Header line, then the first m rows of the Vandermonde matrix of the
// points in x, the powers the printed coefficients multiply. 0, after a
// message, when one of them is not finite.
int vandermonde_head(const char *who, int m, int n, vecteur x)
{
    printf("compute best fit polynomial order : %d on %d pts \n", m - 1, n);
    scratch_mat H = required(scratch_mat(alloc_mat(m, m)));
    Vandermonde_matrix(m, m, x, H.get());
    for (int i = 0; i < m; i++)
        if (!finite_to_print(who, "the Vandermonde matrix", m, H.get()[i]))
            return 0;
    printf(" vandermonde \n");
    print_mat(m, m, H.get());
    return 1;
}

// The head in x printed, then the Vandermonde matrix the fit solves with,
// in u of *s (set here); null, after a message, when a power of either is
// not finite.
scratch_mat head_and_scaled_vandermonde(const char *who, int m, int n, vecteur x,
                                        scaled_abscissa *s)
{
    if (!vandermonde_head(who, m, n, x))
        return scratch_mat();
    *s = scale_abscissa(n, x);
    scratch_mat U = required(scratch_mat(alloc_mat(n, m)));
    for (int i = 0; i < n; i++) {
        const dReaL u = s->u(x[i]);
        for (int j = 0; j < m; j++)
            U.get()[i][j] = expo_f(u, j);
        if (!finite_to_print(who, "the Vandermonde matrix", m, U.get()[i]))
            return scratch_mat();
    }
    return U;
}

// The coefficients a[0..m) in u given in x, into c; 0 after a message when
// one is not finite.
int coefficients_to_print(const char *who, int m, const scaled_abscissa &s, vecteur a, vecteur c)
{
    if (!finite_to_print(who, "a coefficient", m, a))
        return 0;
    coefficients_in_x(m, s, a, c);
    return finite_to_print(who, "a coefficient", m, c);
}

// y[i] = the polynomial a (in u of s) at x[i].
void fitted_values(int m, int n, const scaled_abscissa &s, vecteur a, vecteur x, vecteur y)
{
    for (int i = 0; i < n; i++)
        y[i] = Horner(m, a, s.u(x[i]));
}

// The coefficients a (in u of s), then given in x on one line, and the
// fitted values into y. 0, after a message and without the fitted values,
// when a coefficient is not finite.
int print_and_fit(const char *who, int m, int n, const scaled_abscissa &s, vecteur a, vecteur x,
                  vecteur y)
{
    scratch_vect c = required(scratch_vect(alloc_vect(m)));
    if (!coefficients_to_print(who, m, s, a, c.get()))
        return 0;
    fitted_values(m, n, s, a, x, y);
    printf("polynomial coefficients: \n");
    print_vect(m, c.get());
    printf("\n\n");
    return 1;
}

} // namespace

int smoothing_poly(int m, int n, vecteur x, vecteur y)
{
    if (!lsq_dims_ok("smoothing_poly", n, m))
        return 0;
    scratch_vect a = required(scratch_vect(alloc_vect(m + 1)));
    scratch_vect c = required(scratch_vect(alloc_vect(m)));
    scratch_vect err = required(scratch_vect(alloc_vect(m)));
    scratch_mat cov = required(scratch_mat(alloc_mat(m, m)));
    scaled_abscissa s;
    scratch_mat U = head_and_scaled_vandermonde("smoothing_poly", m, n, x, &s);
    if (!U)
        return 0;
    // y[0..m) receives the errors in u, cov their covariance.
    const dReaL cond = Eigen_Solve(n, m, a.get(), y, U.get(), cov.get());
    if (!normal_equations_hold(cond))
        return 0; // Eigen_Solve said why
    if (!coefficients_to_print("smoothing_poly", m, s, a.get(), c.get()))
        return 0;
    const int with_errors = errors_defined(n, m); // else Eigen_Solve said they are undefined
    if (with_errors) {
        if (!errors_in_x(m, s, cov.get(), err.get())) {
            printf("smoothing_poly: a variance came out negative: no error can be given\n");
            return 0;
        }
        if (!finite_to_print("smoothing_poly", "an error", m, err.get()))
            return 0;
    }
    printf("Polynomial coefficients: \n");
    for (int j = 0; j < m; j++)
        if (with_errors)
            printf("A%d: %g +/- %g\n", j, c.get()[j], err.get()[j]);
        else
            printf("A%d: %g +/- undefined\n", j, c.get()[j]);
    printf("\n\n");
    fitted_values(m, n, s, a.get(), x, y);
    return 1;
}

int smoothing_poly0(int m, int n, vecteur x, vecteur y)
{
    if (!lsq_dims_ok("smoothing_poly0", n, m))
        return 0;
    scratch_vect a = required(scratch_vect(alloc_vect(m + 1)));
    scaled_abscissa s;
    scratch_mat U = head_and_scaled_vandermonde("smoothing_poly0", m, n, x, &s);
    if (!U)
        return 0;
    QR_Golub_solve(n, m, a.get(), y, U.get());
    return print_and_fit("smoothing_poly0", m, n, s, a.get(), x, y);
}

int smoothing_poly1(int m, int n, vecteur x, vecteur y)
{
    if (!lsq_dims_ok("smoothing_poly1", n, m))
        return 0;
    printf("compute best fit polynomial order : %d on %d pts \n", m - 1, n);
    scratch_vect a = required(scratch_vect(alloc_vect(m + 1)));
    scratch_mat N = required(scratch_mat(alloc_mat(m, m)));
    scratch_vect r = required(scratch_vect(alloc_vect(m)));
    const scaled_abscissa s = scale_abscissa(n, x);
    mat Nm = N.get();
    // Power sums of u, each accumulated in point order.
    for (int i = 0; i < m; i++)
        for (int j = i; j < m; j++)
            for (int k = 0; k < n; k++)
                Nm[i][j] += expo_f(s.u(x[k]), i + j);
    for (int i = 0; i < m; i++)
        for (int j = 0; j < i; j++)
            Nm[i][j] = Nm[j][i];
    for (int i = 0; i < m; i++)
        for (int k = 0; k < n; k++)
            r.get()[i] += expo_f(s.u(x[k]), i) * y[k];
    // These are normal equations too: they must hold the digits printed.
    scratch_mat V = required(scratch_mat(alloc_mat(m, m)));
    scratch_vect lambda = required(scratch_vect(alloc_vect(m)));
    const dReaL cond = sqrt(eigenV2_TQLI(m, Nm, lambda.get(), V.get()));
    if (!normal_equations_hold(cond)) {
        say_normal_equations_fail("smoothing_poly1", cond);
        return 0;
    }
    QR_Golub_solve(m, m, a.get(), r.get(), Nm);
    return print_and_fit("smoothing_poly1", m, n, s, a.get(), x, y);
}

dReaL Horner(int m, vecteur c, dReaL x)
{
    dReaL s = 0.0;
    for (int j = m - 1; j >= 1; j--)
        s = (c[j] + s) * x;
    return s + c[0];
}

dReaL expo_f(dReaL x, int k)
{
    dReaL r = 1.0;
    for (int i = 0; i < k; i++)
        r = r * x;
    return r;
}

void Vandermonde_matrix(int n, int m, vecteur x, mat V)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            V[i][j] = expo_f(x[i], j);
}
