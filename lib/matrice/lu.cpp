// Doolittle LU factorisation without pivoting, and the solver built on it.
#include "inversion.h"
#include "mat_scratch.h"
#include "mat_tolerance.h"

dReaL LU(int n, mat A, mat L, mat U)
{
    for (int i = 0; i < n; i++) {
        U[0][i] = A[0][i];
        L[i][i] = 1.0;
        // A negligible pivot gives zero multipliers; for i = 0 this overwrites
        // the unit diagonal, so L[0][0] = 0 on a zero first pivot.
        L[i][0] = ratio_or_zero(A[i][0], U[0][0]);
    }
    for (int k = 1; k < n; k++) {
        for (int j = k; j < n; j++) {
            dReaL s = 0.0;
            for (int p = 0; p < k; p++)
                s += L[k][p] * U[p][j];
            U[k][j] = A[k][j] - s;
        }
        if (k == n - 1)
            break;
        for (int i = k + 1; i < n; i++) {
            dReaL s = 0.0;
            for (int p = 0; p < k; p++)
                s += L[i][p] * U[p][k];
            L[i][k] = ratio_or_zero(A[i][k] - s, U[k][k]);
        }
    }
    dReaL det = 1.0;
    for (int i = 0; i < n; i++)
        det *= U[i][i];
    return det;
}

int LU_solve(int n, vecteur x, vecteur b, mat A)
{
    scratch_mat L(alloc_mat(n, n)), U(alloc_mat(n, n));
    scratch_vect y(alloc_vect(n));
    if (!L || !U || !y)
        return 0;
    LU(n, A, L.get(), U.get());
    mat l = L.get(), u = U.get();
    vecteur w = y.get();
    for (int i = 0; i < n; i++) {
        dReaL s = 0.0;
        for (int k = 0; k < i; k++)
            s += l[i][k] * w[k];
        w[i] = b[i] - s;
    }
    for (int i = n - 1; i >= 0; i--) {
        dReaL s = 0.0;
        for (int k = i + 1; k < n; k++)
            s += u[i][k] * x[k];
        x[i] = (w[i] - s) / u[i][i];
    }
    return 1;
}
