// Direct factorisations and inverses: Doolittle LU without pivoting, inverse
// by bordering, inverses of triangular and symmetric positive definite
// matrices, modified Gram-Schmidt QR, Householder tridiagonalisation in
// place, and unit scaling of rows or columns. Outputs of which only a
// triangle is written are expected zero-filled (as alloc_mat gives them).
#ifndef QLN_INVERSION_H
#define QLN_INVERSION_H

#include "mat_types.h"

// A = L U (n x n), L unit lower, U upper, no pivoting; a pivot of magnitude
// 1e-18 or less gives zero multipliers (and L[0][0] = 0 for the first one).
// Returns the product of U's diagonal, the determinant of A.
dReaL LU(int n, mat A, mat L, mat U);
// Solves A x = b through LU; A and b are not modified, a zero pivot is not
// tested. Returns 1; 0 when its scratch storage cannot be allocated.
int LU_solve(int n, vecteur x, vecteur b, mat A);

// Ainv = A^-1 (n x n) by bordering. Returns the last pivot (det A over the
// determinant of its leading (n-1) block); 0.0 on an exactly zero pivot,
// Ainv then holding the inverse of the leading block, or without storage.
dReaL inv_mat(int n, mat A, mat Ainv);
// Uinv = U^-1 for U upper triangular with a zero strict lower triangle.
// Returns 1; 0 after " A is singular\n" on a zero diagonal element.
int inv_mat_triang(int n, mat U, mat Uinv);
// Ainv = A^-1 for A symmetric positive definite, through its Cholesky factor.
// Returns 1; 0 when A is not symmetric or a pivot is not positive (after
// Cholesky's messages), or without storage: Ainv is then zero.
int inv_mat_Cholesky(int n, mat A, mat Ainv);

// A = Q R (A n x m) by modified Gram-Schmidt on the columns: Q n x m with
// orthonormal columns, R m x m upper triangular; A is overwritten. A zero
// column is not tested.
void QR_Graham_schmidt_modified(int n, int m, mat A, mat Q, mat R);
// The same, Q orthogonalised a second time and R corrected by that pass.
// Does nothing when its scratch storage cannot be allocated.
void QR_Graham_schmidt_re_ortho(int n, int m, mat A, mat Q, mat R);

// Reduces the symmetric A (n x n) to tridiagonal form in place by Householder
// similarities, without the transform. Returns 1; 0, A untouched, when A is
// not symmetric (after the symmetry test's message) or without storage.
int tridiag_Householder(int n, mat A);

// Scales every row of A (n x m) to unit length, norms[i] receiving its norm;
// a row of norm 1e-18 or less becomes zero.
void orthogon_mat_by_line(int n, int m, mat A, vecteur norms);
// The same for the columns, norms[j] receiving the norm of column j.
void orthogon_mat_by_col(int n, int m, mat A, vecteur norms);
// Sum over i < n of A[i][j1] B[i][j2].
dReaL DotProd_by_col(int j1, int j2, mat A, mat B, int n);

#endif
