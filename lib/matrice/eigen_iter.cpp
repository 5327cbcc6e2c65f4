// Steps shared by the QR and LR eigenvalue iterations.
#include "eigen_iter.h"

#include <cmath>
#include <cstdio>

#include "mat_ops.h"
#include "mat_scratch.h"

namespace {

// Relative size below which an off-diagonal element counts as zero.
const dReaL OFFDIAG_EPS = 1e-12;

} // namespace

bool mul_right(int n, mat W, mat Q)
{
    scratch_mat P(prod_mat1(n, n, n, W, Q));
    if (!P)
        return false;
    equal_mat(n, n, P.get(), W);
    return true;
}

void add_to_diag(int k1, mat A, dReaL mu)
{
    for (int i = 0; i < k1; i++)
        A[i][i] += mu;
}

dReaL diag_change(int n, mat A, vecteur lambda)
{
    dReaL delta = 0.0;
    for (int i = 0; i < n; i++) {
        delta += fabs(A[i][i] - lambda[i]);
        lambda[i] = A[i][i];
    }
    return delta;
}

bool negligible(mat A, int i, int j)
{
    // Block [[a, b], [e, d]]: eigenvalues (a + d)/2 +- sqrt(g^2 + p) with
    // g = (a - d)/2 and p = b e, each |sqrt(g^2 + p) - |g|| from the diagonal
    // when real, sqrt(-p) from it when complex.
    const dReaL a = A[j][j], d = A[i][i];
    const dReaL p = A[j][i] * A[i][j];
    const dReaL g = fabs(a - d) * 0.5;
    dReaL move = 0.0;
    if (p != 0.0) {
        const dReaL disc = g * g + p;
        move = (disc >= 0.0) ? fabs(p) / (sqrt(disc) + g) : sqrt(-p);
    }
    return move <= OFFDIAG_EPS * (fabs(a) + fabs(d));
}

dReaL condition_figure(int n, vecteur lambda)
{
    const dReaL cond = fabs(lambda[0] / lambda[n - 1]);
    printf(" condition Nber :%1.4E\n", cond);
    return cond;
}
