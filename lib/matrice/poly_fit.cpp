#include "poly_fit.h"

#include <cstdio>
#include <cstdlib>

#include "least_squares.h"
#include "mat_print.h"
#include "mat_scratch.h"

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

// Header line, then the Vandermonde matrix of the points and its first m
// rows; a null matrix, after a message, when a power of an abscissa is not
// finite.
scratch_mat vandermonde_head(const char *who, int m, int n, vecteur x)
{
    printf("compute best fit polynomial order : %d on %d pts \n", m - 1, n);
    scratch_mat V = required(scratch_mat(alloc_mat(n, m)));
    Vandermonde_matrix(n, m, x, V.get());
    for (int i = 0; i < n; i++)
        if (!finite_to_print(who, "the Vandermonde matrix", m, V.get()[i]))
            return scratch_mat();
    printf(" vandermonde \n");
    print_mat(m, m, V.get());
    return V;
}

// y[i] = the polynomial at x[i]; then the coefficients on one line. 0, after
// a message and without the fitted values, when a coefficient is not finite.
int fitted_values(const char *who, int m, int n, vecteur c, vecteur x, vecteur y)
{
    if (!finite_to_print(who, "a coefficient", m, c))
        return 0;
    for (int i = 0; i < n; i++)
        y[i] = Horner(m, c, x[i]);
    printf("polynomial coefficients: \n");
    print_vect(m, c);
    printf("\n\n");
    return 1;
}

} // namespace

int smoothing_poly(int m, int n, vecteur x, vecteur y)
{
    if (!lsq_dims_ok("smoothing_poly", n, m))
        return 0;
    scratch_vect c = required(scratch_vect(alloc_vect(m + 1)));
    scratch_mat V = vandermonde_head("smoothing_poly", m, n, x);
    if (!V)
        return 0;
    Eigen_Solve(n, m, c.get(), y, V.get()); // y[0..m) receives the errors
    if (!finite_to_print("smoothing_poly", "a coefficient", m, c.get())
        || !finite_to_print("smoothing_poly", "an error", m, y))
        return 0;
    printf("Polynomial coefficients: \n");
    for (int j = 0; j < m; j++)
        printf("A%d: %g +/- %g\n", j, c.get()[j], y[j]);
    printf("\n\n");
    for (int i = 0; i < n; i++)
        y[i] = Horner(m, c.get(), x[i]);
    return 1;
}

int smoothing_poly0(int m, int n, vecteur x, vecteur y)
{
    if (!lsq_dims_ok("smoothing_poly0", n, m))
        return 0;
    scratch_vect c = required(scratch_vect(alloc_vect(m + 1)));
    scratch_mat V = vandermonde_head("smoothing_poly0", m, n, x);
    if (!V)
        return 0;
    QR_Golub_solve(n, m, c.get(), y, V.get());
    return fitted_values("smoothing_poly0", m, n, c.get(), x, y);
}

int smoothing_poly1(int m, int n, vecteur x, vecteur y)
{
    if (!lsq_dims_ok("smoothing_poly1", n, m))
        return 0;
    printf("compute best fit polynomial order : %d on %d pts \n", m - 1, n);
    scratch_vect c = required(scratch_vect(alloc_vect(m + 1)));
    scratch_mat N = required(scratch_mat(alloc_mat(m, m)));
    scratch_vect r = required(scratch_vect(alloc_vect(m)));
    mat Nm = N.get();
    for (int i = 0; i < m; i++)
        for (int j = i; j < m; j++)
            for (int k = 0; k < n; k++)
                Nm[i][j] += expo_f(x[k], i + j);
    for (int i = 0; i < m; i++)
        for (int j = 0; j < i; j++)
            Nm[i][j] = Nm[j][i];
    for (int i = 0; i < m; i++)
        for (int k = 0; k < n; k++)
            r.get()[i] += expo_f(x[k], i) * y[k];
    QR_Golub_solve(m, m, c.get(), r.get(), Nm);
    return fitted_values("smoothing_poly1", m, n, c.get(), x, y);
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
