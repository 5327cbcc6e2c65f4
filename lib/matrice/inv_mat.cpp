// Inverses: by bordering, of an upper triangular matrix, and of a symmetric
// positive definite matrix through its Cholesky factor.
#include <cmath>
#include <cstdio>

#include "inversion.h"
#include "least_squares.h"
#include "mat_ops.h"
#include "mat_scratch.h"

namespace {

// True when L is the complete Cholesky factor of A: every pivot
// A[i][i] - sum L[i][k]^2 positive and L[i][i] its square root, computed as
// Cholesky computes it. Cholesky's 0.0 result alone does not tell a failure
// from a determinant that underflows.
bool cholesky_complete(int n, mat A, mat L)
{
    for (int i = 0; i < n; i++) {
        dReaL g = 0.0;
        for (int k = 0; k < i; k++)
            g += L[i][k] * L[i][k];
        const dReaL pivot = A[i][i] - g;
        if (!(pivot > 0.0) || L[i][i] != sqrt(pivot))
            return false;
    }
    return true;
}

} // namespace

dReaL inv_mat(int n, mat A, mat Ainv)
{
    raz_mat(n, n, Ainv);
    scratch_vect us(alloc_vect(n)), ws(alloc_vect(n));
    if (!us || !ws)
        return 0.0;
    vecteur u = us.get(), w = ws.get();
    dReaL piv = 0.0;
    for (int k = 0; k < n; k++) {
        // Grows the inverse of the leading (k+1) block from that of the k block.
        piv = A[k][k];
        for (int i = 0; i <= k; i++) {
            w[i] = 0.0;
            u[i] = 0.0;
            for (int j = 0; j <= k; j++) {
                w[i] += Ainv[i][j] * A[j][k];
                u[i] += A[k][j] * Ainv[j][i];
            }
            piv = piv - A[k][i] * w[i];
        }
        w[k] = -1.0;
        u[k] = -1.0;
        if (piv == 0.0)
            return 0.0;
        for (int i = 0; i <= k; i++) {
            w[i] = w[i] / piv;
            for (int j = 0; j <= k; j++)
                Ainv[i][j] = Ainv[i][j] + w[i] * u[j];
        }
    }
    return piv;
}

int inv_mat_triang(int n, mat U, mat Uinv)
{
    equal_mat(n, n, U, Uinv);
    // Row i is finished before row i+1 is touched: the rows below i still
    // hold U.
    for (int i = 0; i < n; i++)
        for (int j = i; j < n; j++) {
            if (Uinv[j][j] == 0.0) {
                printf(" A is singular\n");
                return 0;
            }
            if (j == i) {
                Uinv[i][i] = 1.0 / Uinv[i][i];
            } else {
                dReaL g = 0.0;
                for (int k = 0; k < j; k++)
                    g += Uinv[i][k] * Uinv[k][j];
                Uinv[i][j] = -g / Uinv[j][j];
            }
        }
    return 1;
}

int inv_mat_Cholesky(int n, mat A, mat Ainv)
{
    raz_mat(n, n, Ainv);
    scratch_mat Ls(alloc_mat(n, n)), Ts(alloc_mat(n, n));
    if (!Ls || !Ts)
        return 0;
    mat L = Ls.get(), T = Ts.get();
    if (Cholesky(n, A, L) == 0.0 && !cholesky_complete(n, A, L))
        return 0;
    transpose(n, n, L, T);
    if (!inv_mat_triang(n, T, L)) // L := (L')^-1
        return 0;
    transpose(n, n, L, T); // T = L^-1
    prod_mat(n, n, n, L, T, Ainv);
    return 1;
}
