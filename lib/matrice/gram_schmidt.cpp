// QR factorisation of the columns by modified Gram-Schmidt.
#include <cmath>

#include "inversion.h"
#include "mat_ops.h"
#include "mat_scratch.h"

dReaL DotProd_by_col(int j1, int j2, mat A, mat B, int n)
{
    dReaL s = 0.0;
    for (int i = 0; i < n; i++)
        s += A[i][j1] * B[i][j2];
    return s;
}

void QR_Graham_schmidt_modified(int n, int m, mat A, mat Q, mat R)
{
    for (int k = 0; k < m; k++) {
        R[k][k] = sqrt(DotProd_by_col(k, k, A, A, n));
        for (int i = 0; i < n; i++)
            Q[i][k] = A[i][k] / R[k][k];
        // The later columns lose their component along q_k at once.
        for (int j = k + 1; j < m; j++) {
            R[k][j] = DotProd_by_col(k, j, Q, A, n);
            for (int i = 0; i < n; i++)
                A[i][j] = A[i][j] - R[k][j] * Q[i][k];
        }
    }
}

void QR_Graham_schmidt_re_ortho(int n, int m, mat A, mat Q, mat R)
{
    scratch_mat R2(alloc_mat(m, m));
    if (!R2)
        return;
    QR_Graham_schmidt_modified(n, m, A, Q, R);
    equal_mat(n, m, Q, A);
    raz_mat(n, m, Q);
    QR_Graham_schmidt_modified(n, m, A, Q, R2.get());
    // A = Q1 R = Q R2 R.
    scratch_mat RR(prod_mat1(m, m, m, R2.get(), R));
    if (RR)
        equal_mat(m, m, RR.get(), R);
}
