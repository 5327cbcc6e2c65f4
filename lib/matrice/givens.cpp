// Plane rotations and the QR factorisations built from them.
#include <cmath>

#include "eigen_general.h"
#include "mat_ops.h"

// Chooses c, s with s a + c b = 0, so garow with these values zeroes the second row's element;
// dividing by the larger magnitude keeps |tau| <= 1. Example a = 3, b = 4: tau = -0.75, s = 0.8, c
// = -0.6, and garow gives -5 and 0.
void Givens(dReaL a, dReaL b, dReaL *s, dReaL *c)
{
    if (b == 0.0) {
        *c = 1.0;
        *s = 0.0;
    } else if (fabs(b) > fabs(a)) {
        const dReaL tau = -a / b;
        *s = 1.0 / sqrt(1.0 + tau * tau);
        *c = *s * tau;
    } else {
        const dReaL tau = -b / a;
        *c = 1.0 / sqrt(1.0 + tau * tau);
        *s = *c * tau;
    }
}

void garow(int i, int k, int j0, int j1, dReaL c, dReaL s, mat A)
{
    for (int j = j0; j < j1; j++) {
        const dReaL x = A[i][j], y = A[k][j];
        A[i][j] = c * x - s * y;
        A[k][j] = s * x + c * y;
    }
}

void prodgiv(int n, vecteur c, vecteur s, mat Q)
{
    eye(n, n, Q);
    if (n < 2)
        return;
    // Q starts as G_(n-2), with G_k = [[c, s], [-s, c]] on rows and columns k, k+1. The loop
    // prepends the others, giving Q = G_0 ... G_(n-2), the transpose of the product of the
    // rotations garow applied.
    Q[n - 2][n - 2] = Q[n - 1][n - 1] = c[n - 2];
    Q[n - 2][n - 1] = s[n - 2];
    Q[n - 1][n - 2] = -s[n - 2];
    // Q := G_k Q, in place: rows k and k+1 of Q are e_k and the product so far.
    for (int k = n - 3; k >= 0; k--) {
        Q[k][k] = c[k];
        Q[k + 1][k] = -s[k];
        for (int j = k + 1; j < n; j++) {
            const dReaL w = Q[k + 1][j];
            Q[k][j] = s[k] * w;
            Q[k + 1][j] = c[k] * w;
        }
    }
}

void QR_Givens(int /*n*/, int m, mat A, mat Q, mat R, vecteur c, vecteur s)
{
    eye(m, m, Q);
    equal_mat(m, m, A, R);
    // Only the subdiagonal element of each column is zeroed, so R is upper triangular when A is
    // upper Hessenberg; rotation k reads row k as rotation k-1 left it.
    for (int k = 0; k + 1 < m; k++) {
        Givens(R[k][k], R[k + 1][k], &s[k], &c[k]);
        garow(k, k + 1, k, m, c[k], s[k], R);
    }
    prodgiv(m, c, s, Q);
}

void QR_Givens_Golub(int n, int m, mat A, mat Q, mat /*R*/, vecteur c, vecteur s)
{
    eye(m, m, Q);
    for (int j = 0; j + 1 < m; j++)
        for (int i = n - 1; i > j; i--) {
            // Working up from the bottom, each rotation folds A[i][j] into A[i-1][j], leaving
            // column j zero below row j.
            Givens(A[i - 1][j], A[i][j], &s[j], &c[j]);
            garow(i - 1, i, j, j + 1, c[j], s[j], A); // column j only
        }
}
