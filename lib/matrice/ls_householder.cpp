// Least squares through Householder QR.
#include <cmath>

#include "least_squares.h"
#include "mat_scratch.h"

int QR_Golub_solve(int n, int m, vecteur x, vecteur b, mat A)
{
    // Refuses m < 1 or m > n before touching x, b or A.
    if (!lsq_dims_ok("QR_Golub_solve", n, m))
        return 0;
    scratch_vect work(alloc_vect(n));
    if (!work)
        return 0;
    vecteur v = work.get();
    for (int k = 0; k < m; k++) {
        dReaL s = 0.0;
        for (int i = k; i < n; i++)
            s += A[i][k] * A[i][k];
        // alpha takes the sign of A[k][k], so when s > 0 the ratio A[k][k] / alpha is not negative
        // and v[k] is at least 1.
        const dReaL alpha = (A[k][k] >= 0.0) ? sqrt(s) : -sqrt(s);
        // v'v = 2, so I - v v' is the reflection.
        v[k] = sqrt(A[k][k] / alpha + 1.0);
        const dReaL t = 1.0 / (v[k] * alpha);
        for (int i = k + 1; i < n; i++)
            v[i] = A[i][k] * t;
        // Each reflection is applied to columns k..m-1 and to b, leaving R in the upper triangle
        // of A and Q'b in b.
        for (int j = k; j < m; j++) {
            dReaL g = 0.0;
            for (int i = k; i < n; i++)
                g += v[i] * A[i][j];
            for (int i = k; i < n; i++)
                A[i][j] = A[i][j] - v[i] * g;
        }
        dReaL g = 0.0;
        for (int i = k; i < n; i++)
            g += v[i] * b[i];
        for (int i = k; i < n; i++)
            b[i] = b[i] - v[i] * g;
    }
    // Back substitution on R x = Q'b reads only the first m entries of b.
    x[m - 1] = b[m - 1] / A[m - 1][m - 1];
    for (int i = m - 2; i >= 0; i--) {
        dReaL s = 0.0;
        for (int j = i + 1; j < m; j++)
            s += A[i][j] * x[j];
        x[i] = (b[i] - s) / A[i][i];
    }
    return 1;
}
