// Least squares through the orthogonalisation of the rows of A (modified
// Gram-Schmidt without normalisation).
#include <cmath>
#include <cstdio>

#include "least_squares.h"
#include "mat_ops.h"
#include "mat_print.h"
#include "mat_scratch.h"

namespace {

// Makes every row orthogonal to the rows above it. With guarded, a row whose
// squared norm is at most 1e-18 removes nothing from the rows below; with b,
// the right-hand side follows the same elimination. c is scratch of n.
void orthogonalise_rows(int n, int m, mat A, vecteur b, bool guarded, vecteur c)
{
    for (int k = 1; k < n; k++) {
        const int p = k - 1;
        const dReaL nn = DotProd(m, A[p], A[p]);
        for (int i = k; i < n; i++)
            c[i] = (!guarded || nn > 1e-18) ? DotProd(m, A[p], A[i]) / nn : 0.0;
        for (int i = k; i < n; i++) {
            if (b != nullptr)
                b[i] = b[i] - b[p] * c[i];
            for (int j = 0; j < m; j++)
                A[i][j] = A[i][j] - c[i] * A[p][j];
        }
    }
}

} // namespace

dReaL QR_Demidovich_in_line(int n, int m, int *rank, mat A)
{
    scratch_vect c(alloc_vect(n)), D(alloc_vect(n));
    if (!c || !D)
        return 0.0;
    orthogonalise_rows(n, m, A, nullptr, true, c.get());
    for (int i = 0; i < n; i++)
        D.get()[i] = DotProd(m, A[i], A[i]);
    QLN_sort_by_max(n, D.get());
    printf(" diagonal A.At: \n");
    print_vect(n, D.get());
    int r = 0;
    for (int i = n - 1; i >= 0; i--)
        if (fabs(D.get()[i]) > 1e-7) {
            r = i + 1;
            break;
        }
    *rank = r;
    const dReaL cond = (r > 0) ? sqrt(fabs(D.get()[0] / D.get()[r - 1])) * m : 0.0;
    printf(" Rank of matrix : %d with  TOLERANCE > %1.1E  \n", r, 1e-7);
    printf(" Pseudo condition number: %1.4E \n", cond);
    return cond;
}

dReaL QR_Demidovich_Solve_in_line(int n, int m, vecteur x, vecteur b, mat A)
{
    scratch_vect c(alloc_vect(n));
    if (!c)
        return 0.0;
    orthogonalise_rows(n, m, A, b, false, c.get());
    // b[i] / |q_i|^2 (the diagonal of A A'), then x = A' b.
    for (int i = 0; i < n; i++)
        b[i] = b[i] / DotProd(m, A[i], A[i]);
    for (int j = 0; j < m; j++) {
        x[j] = 0.0;
        for (int i = 0; i < n; i++)
            x[j] += A[i][j] * b[i];
    }
    return 1.0;
}
