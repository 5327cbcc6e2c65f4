// Cholesky factorisation of a symmetric positive definite matrix.
#include <cmath>
#include <cstdio>

#include "least_squares.h"
#include "mat_ops.h"

dReaL Cholesky(int n, mat A, mat L)
{
    printf("Cholesky decomposition\n");
    // A non-symmetric A is refused before L is touched; test_mat_symetric prints the reason.
    if (!test_mat_symetric(n, A))
        return 0.0;
    // L starts as A with its upper triangle zeroed, so only the lower triangle is computed below.
    equal_mat(n, n, A, L);
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            L[i][j] = 0.0;
    dReaL det = 1.0;
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < i; j++) {
            dReaL g = 0.0;
            for (int k = 0; k < j; k++)
                g += L[j][k] * L[i][k];
            // A diagonal at most 1e-18 gives a zero multiplier instead of a division.
            L[i][j] = (fabs(L[j][j]) > 1e-18) ? (A[i][j] - g) / L[j][j] : 0.0;
        }
        dReaL g = 0.0;
        for (int k = 0; k < i; k++)
            g += L[i][k] * L[i][k];
        const dReaL pivot = A[i][i] - g;
        // !(pivot > 0) also refuses a NaN pivot; L is then left partly filled.
        if (!(pivot > 0.0)) {
            printf("\n non positive definite matrix : ABORT !\n");
            return 0.0;
        }
        L[i][i] = sqrt(pivot);
        det = det * L[i][i];
    }
    // det is the product of L's diagonal, so its square is det A.
    return det * det;
}

int Cholesky_solve(int n, vecteur x, vecteur b, mat L)
{
    for (int i = 0; i < n; i++) {
        dReaL s = 0.0;
        for (int k = 0; k < i; k++)
            s += L[i][k] * b[k];
        // Forward substitution overwrites b with y from L y = b; the loop below then solves L' x =
        // y.
        b[i] = (b[i] - s) / L[i][i];
    }
    for (int i = n - 1; i >= 0; i--) {
        dReaL s = 0.0;
        for (int k = i + 1; k < n; k++)
            s += L[k][i] * x[k];
        x[i] = (b[i] - s) / L[i][i];
    }
    return 1;
}
