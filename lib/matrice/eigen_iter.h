// Steps shared by the QR and LR eigenvalue iterations. Internal to the
// library's sources.
#ifndef QLN_EIGEN_ITER_H
#define QLN_EIGEN_ITER_H

#include "mat_types.h"

// W := W Q (n x n), the product made by prod_mat1 and released at once.
// false, W unchanged, when the product cannot be allocated.
bool mul_right(int n, mat W, mat Q);
// A[i][i] += mu for i < k1.
void add_to_diag(int k1, mat A, dReaL mu);
// Sum over i < n of |A[i][i] - lambda[i]|; lambda then receives diag(A).
dReaL diag_change(int n, mat A, vecteur lambda);
// True when the off-diagonal A[i][j] is negligible: setting it to zero moves
// the eigenvalues of the 2 x 2 block of rows and columns i, j by at most
// 1e-12 (|A[i][i]| + |A[j][j]|). The move is |b e| / gap for a wide gap,
// sqrt|b e| at most, with e = A[i][j] and b = A[j][i] its mirror.
bool negligible(mat A, int i, int j);
// Prints " condition Nber :%1.4E\n" with |lambda[0] / lambda[n-1]| and
// returns it.
dReaL condition_figure(int n, vecteur lambda);

#endif
