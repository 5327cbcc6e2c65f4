// Eigenvalues by the LR iteration, eigenvectors by Rutishauser's back
// substitution.
#include <cstdio>

#include "eigen_general.h"
#include "eigen_iter.h"
#include "eigen_sym.h"
#include "inversion.h"
#include "mat_ops.h"
#include "mat_print.h"
#include "mat_scratch.h"

namespace {

const dReaL DIAG_SETTLED = 1e-8;
const int SWEEPS = 100; // sweeps run while the counter is below

// Every element of the strict lower triangle of B negligible: B has become
// upper triangular.
bool lower_negligible(int n, mat B)
{
    for (int i = 1; i < n; i++)
        for (int j = 0; j < i; j++)
            if (!negligible(B, i, j))
                return false;
    return true;
}

} // namespace

dReaL LU_eigenV2(int n, mat A, vecteur lambda, mat V)
{
    raz_vect(n, lambda);
    raz_mat(n, n, V);
    scratch_mat Bs(alloc_mat(n, n)), Ls(alloc_mat(n, n)), Us(alloc_mat(n, n)), Ps(alloc_mat(n, n));
    if (!Bs || !Ls || !Us || !Ps)
        return 0.0;
    mat B = Bs.get(), L = Ls.get(), U = Us.get(), P = Ps.get();
    equal_mat(n, n, A, B);
    int iter = 1;
    for (; iter < SWEEPS; iter++) {
        // B = L U  ->  U L = L^-1 B L; P accumulates the L factors.
        LU(n, B, L, U);
        prod_mat(n, n, n, U, L, B);
        if (iter == 1) {
            equal_diag(n, B, lambda);
            equal_mat(n, n, L, P);
            continue;
        }
        mul_right(n, P, L);
        const dReaL delta = diag_change(n, B, lambda);
        if (delta <= DIAG_SETTLED && lower_negligible(n, B))
            break;
    }
    printf(" convergence LU eigen values in %d iterations\n", iter);
    Rutishauser_eigen_vect(n, B, P, lambda, V);
    const dReaL cond = condition_figure(n, lambda);
    if (iter >= SWEEPS)
        printf(" non convergence in eigen values computation\n");
    return cond;
}

int Rutishauser_eigen_vect(int n, mat U, mat L, vecteur lambda, mat V)
{
    raz_mat(n, n, V);
    scratch_mat Ys(alloc_mat(n, n));
    scratch_vect cs(alloc_vect(n));
    if (!Ys || !cs)
        return 0;
    mat Y = Ys.get();
    vecteur c = cs.get();
    // Column j of Y: eigenvector of the upper triangle of U for lambda[j].
    for (int j = n - 1; j >= 0; j--) {
        Y[j][j] = 1.0;
        for (int i = j - 1; i >= 0; i--) {
            dReaL t = 0.0;
            for (int l = i + 1; l < n; l++)
                t += U[i][l] * Y[l][j];
            const dReaL den = U[i][i] - lambda[j];
            if (den != 0.0)
                Y[i][j] = -t / den;
        }
    }
    prod_mat(n, n, n, L, Y, V);
    for (int j = 0; j < n; j++) {
        extract_col(j, n, V, c);
        norm_vect(n, c);
        for (int i = 0; i < n; i++)
            V[i][j] = c[i];
    }
    tri(n, lambda, V, 0, n - 1);
    printf(" Eigen vectors from Rustishauser method\n");
    print_mat(n, n, V);
    if (n >= 2) {
        printf(" verif Eigen vectors orthogonal :\n\n");
        for (int i = 0; i < n; i++)
            printf(" prod. scal. :%f \n ", DotProd_by_col(i, (i + 1) % n, V, V, n));
    }
    return 1;
}
