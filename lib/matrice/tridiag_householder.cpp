// Householder reduction of a symmetric matrix to tridiagonal form in place.
#include <cmath>

#include "inversion.h"
#include "mat_ops.h"
#include "mat_scalar.h"
#include "mat_scratch.h"

int tridiag_Householder(int n, mat A)
{
    if (!test_mat_symetric(n, A))
        return 0;
    scratch_vect vs(alloc_vect(n)), ps(alloc_vect(n)), qs(alloc_vect(n));
    if (!vs || !ps || !qs)
        return 0;
    vecteur v = vs.get(), p = ps.get(), q = qs.get();
    for (int k = 0; k < n - 2; k++) {
        dReaL s = 0.0;
        for (int i = k + 1; i < n; i++)
            s += A[i][k] * A[i][k];
        if (s == 0.0)
            continue;
        // H = I - v v' / r2 maps column k below the diagonal onto alpha e_(k+1);
        // v'v = 2 r2.
        const dReaL alpha = -dSigne(A[k][k + 1]) * sqrt(s);
        const dReaL r2 = (alpha - A[k][k + 1]) * alpha;
        v[k + 1] = A[k][k + 1] - alpha;
        A[k][k + 1] = A[k + 1][k] = alpha;
        for (int i = k + 2; i < n; i++)
            v[i] = A[i][k];
        for (int i = k + 1; i < n; i++) {
            dReaL t = 0.0;
            for (int j = k + 1; j < n; j++)
                t += v[j] * A[i][j];
            p[i] = t / r2;
        }
        dReaL K = 0.0;
        for (int i = k + 1; i < n; i++)
            K += v[i] * p[i];
        K = K / (2.0 * r2);
        for (int i = k + 1; i < n; i++)
            q[i] = p[i] - K * v[i];
        // H B H = B - v q' - q v' on the trailing block.
        for (int i = k + 1; i < n; i++)
            for (int j = k + 1; j < n; j++)
                A[i][j] = A[i][j] - v[i] * q[j] - v[j] * q[i];
        for (int i = k + 2; i < n; i++)
            A[i][k] = A[k][i] = 0.0;
    }
    return 1;
}
