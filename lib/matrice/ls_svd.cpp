// Singular value decomposition through the symmetric eigenproblems of A'A
// and A A', and the least-squares solution through the pseudo-inverse.
#include <cmath>
#include <cstdio>

#include "eigen_sym.h"
#include "least_squares.h"
#include "mat_ops.h"
#include "mat_print.h"
#include "mat_scratch.h"

namespace {

// For each right singular vector v_i (column i < m of V): s[i] = |A v_i| and,
// when it is not zero, column i of U = A v_i / s[i]. Deriving u_i from v_i
// keeps the pairs matched even when singular values repeat. Av is scratch of n.
void pair_left_vectors(int n, int m, mat A, mat V, vecteur s, mat U, vecteur Av)
{
    for (int i = 0; i < m; i++) {
        for (int k = 0; k < n; k++) {
            Av[k] = 0.0;
            for (int j = 0; j < m; j++)
                Av[k] += A[k][j] * V[j][i];
        }
        s[i] = dNorm2(n, Av);
        if (s[i] != 0.0)
            for (int k = 0; k < n; k++)
                U[k][i] = Av[k] / s[i];
    }
}

} // namespace

dReaL SVD_SQR(char side, int n, int m, mat A, mat V, vecteur s)
{
    if (n < 1)
        return 0.0;
    scratch_mat N(alloc_mat(n, n));
    scratch_mat At(side == 'L' ? alloc_mat(n, m) : alloc_mat(m, n));
    if (!N || !At)
        return 0.0;
    // transpose + prod_mat: N[i][j] and N[j][i] are the same products summed
    // in the same order, so N passes the symmetry test exactly.
    if (side == 'L') {
        transpose(m, n, A, At.get());
        prod_mat(n, m, n, At.get(), A, N.get());
    } else if (side == 'R') {
        transpose(n, m, A, At.get());
        prod_mat(n, m, n, A, At.get(), N.get());
    }
    eigenV2_TQLI(n, N.get(), s, V);
    for (int i = 0; i < n; i++)
        s[i] = sqrt(s[i]);
    return s[0] / s[n - 1];
}

dReaL SVD4(int n, int m, mat A, mat U, mat V, vecteur s)
{
    if (!lsq_dims_ok("SVD4", n, m))
        return 0.0;
    scratch_vect Av(alloc_vect(n));
    if (!Av)
        return 0.0;
    // U from A A' supplies the columns beyond m (the complement of the range
    // of A) and any column whose singular value is zero.
    SVD_SQR('R', n, m, A, U, s);
    SVD_SQR('L', m, n, A, V, s);
    pair_left_vectors(n, m, A, V, s, U, Av.get());
    int rank = m;
    for (int i = 0; i < m; i++)
        if (s[i] < 1e-7) {
            rank = i;
            break;
        }
    printf(" Rank of A: %d\n", rank);
    return s[0] / s[m - 1];
}

dReaL SVD4_Solve(int n, int m, vecteur x, vecteur b, mat A)
{
    if (!lsq_dims_ok("SVD4_Solve", n, m))
        return 0.0;
    scratch_mat V(alloc_mat(m, m)), U(alloc_mat(n, m)), Ut(alloc_mat(m, n));
    scratch_mat P(alloc_mat(m, m)), W(alloc_mat(m, n));
    scratch_vect s(alloc_vect(m)), Av(alloc_vect(n));
    if (!V || !U || !Ut || !P || !W || !s || !Av)
        return 0.0;
    SVD_SQR('L', m, n, A, V.get(), s.get());
    pair_left_vectors(n, m, A, V.get(), s.get(), U.get(), Av.get());
    // W = V diag(1/s) U': every singular value is inverted, however small.
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++)
            P.get()[i][j] = V.get()[i][j] / s.get()[j];
    transpose(n, m, U.get(), Ut.get());
    prod_mat(m, m, n, P.get(), Ut.get(), W.get());
    int rank = 0;
    for (int i = 0; i < m; i++)
        if (s.get()[i] >= 1e-18)
            rank++;
    printf(" Rank of A: %d\n", rank);
    const dReaL cond = (rank > 0) ? s.get()[0] / s.get()[rank - 1] : 0.0;
    prod_mat_vect(m, n, W.get(), b, x);
    printf(" singular values: \n");
    print_vect(m, s.get());
    return cond;
}
