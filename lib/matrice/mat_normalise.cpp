// Scaling of the rows or columns of a matrix to unit length; a row or column
// of negligible norm becomes zero.
#include <cmath>

#include "inversion.h"
#include "mat_ops.h"
#include "mat_tolerance.h"

void orthogon_mat_by_line(int n, int m, mat A, vecteur norms)
{
    for (int i = 0; i < n; i++) {
        norms[i] = sqrt(DotProd(m, A[i], A[i]));
        for (int j = 0; j < m; j++)
            A[i][j] = ratio_or_zero(A[i][j], norms[i]);
    }
}

void orthogon_mat_by_col(int n, int m, mat A, vecteur norms)
{
    for (int j = 0; j < m; j++) {
        norms[j] = sqrt(DotProd_by_col(j, j, A, A, n));
        for (int i = 0; i < n; i++)
            A[i][j] = ratio_or_zero(A[i][j], norms[j]);
    }
}
