// General (not necessarily symmetric) eigenvalue methods: Householder
// reflectors and QR, Givens rotations and QR, reductions to upper Hessenberg
// form, shifted QR iterations and the LR iteration with eigenvectors by
// Rutishauser's back substitution. Square n x n matrices unless stated;
// eigenvalues in lambda, eigen or Schur vectors in the columns of V.
// Shift codes of QR_eigenV4 and QR_eigenV5: 1 "Wilkinson" (Wilkinson_shift,
// which takes half the SUM of the block's diagonal elements where the
// classical shift takes half their difference), 0 trailing diagonal
// element, -1 none; any other code keeps the previous shift (0 at first).
//
// Which method to take: QR_eigenV4 and QR_eigenV5 rarely converge past
// order 3, whatever the shift code, and then say " non convergence ...":
// V4 shifts the whole matrix at once and the pinned "Wilkinson" shift is a
// sum, and code -1 (no shift) is the slowest of all. On random symmetric
// matrices of order 4 V4 converged about one time in ten (codes 1 and 0,
// almost never with -1) and V5 four in ten; from order 6 neither did.
// HessQR_shift, which deflates from the bottom, converged on every one of
// them up to order 8: take it (or eigenV2_TQLI, eigen_sym.h, for a
// symmetric matrix). LU_eigenV2 serves real, well separated eigenvalues of
// small matrices (about half of the order 4 ones above).
#ifndef QLN_EIGEN_GENERAL_H
#define QLN_EIGEN_GENERAL_H

#include "mat_types.h"

// v[k..n) = the unit Householder vector of column k of A from row k (zero
// for a column of norm below 1e-18, which makes the reflector the identity).
void cal_reflector(int k, int n, vecteur v, mat A);
// Applies I - 2 v v' (rows k..n-1) to columns k..m-1 of A.
void apply_reflector(int k, int n, int m, vecteur v, mat A);
// V (n x n, reflector j in row j from index j) := H_0 H_1 ... H_(m-1),
// H_j = I - f v_j v_j'.
void Form_Q(int n, int m, dReaL f, mat V);
// Q (n x n) := the same product, reflector j read from column j of V; V is
// not changed.
void Form_Q1(int n, int m, dReaL f, mat V, mat Q);
// A (n x m) = Q R: R's upper triangle written (its lower part untouched),
// V (n x n) receives Q, A is left reduced. Nothing is done without storage.
void QR_House_DR2(int n, int m, mat A, mat V, mat R);
// Q (n x m) = A R^-1 for R (m x m) upper triangular. Returns 1; 0 after
// " A is singular !\n" on an exactly zero diagonal element of R.
int cal_Q_from_RA(int n, int m, mat A, mat Q, mat R);

// (c, s) with s a + c b = 0 and c^2 + s^2 = 1; (1, 0) when b is 0.
void Givens(dReaL a, dReaL b, dReaL *s, dReaL *c);
// Rotates rows i and k of A over columns j0..j1-1: row i := c row i - s row k,
// row k := s row i + c row k.
void garow(int i, int k, int j0, int j1, dReaL c, dReaL s, mat A);
// Q (n x n) := G_0 G_1 ... G_(n-2), G_k the rotation (c[k], s[k]) of the
// pair k, k+1; the identity when n < 2.
void prodgiv(int n, vecteur c, vecteur s, mat Q);
// A (m x m upper Hessenberg, unchanged) = Q R by Givens rotations of
// consecutive rows; c, s (m - 1 values) receive the rotations. n unused.
void QR_Givens(int n, int m, mat A, mat Q, mat R, vecteur c, vecteur s);
// Zeroes column j of A (n x m) below its diagonal, j = 0..m-2, rotating only
// the two entries of that column each time, from the bottom up (the rest of
// the rows is not rotated, no Q is accumulated): Q (m x m) := identity;
// c[j], s[j] keep the last rotation of column j; R unused.
void QR_Givens_Golub(int n, int m, mat A, mat Q, mat R, vecteur c, vecteur s);

// Householder reduction of rows and columns low..high-1 of A to upper
// Hessenberg form (whole matrix: 0, n). The entries below the subdiagonal
// are left as they were: the Hessenberg matrix is the part on and above it.
void orthes(int n, int low, int high, mat A);
// Reduction of A to upper Hessenberg form by rotations with pivoting
// interchanges; V receives the transform: the input equals V A V'.
void Hess(int n, mat A, mat V);
// Reduction of A to upper Hessenberg form by two-sided rotations.
void Hessenberg_Givens(int n, mat A);
// Reduction of A by explicit Householder matrices; V := H_0 ... H_(n-3), so
// that the input equals V A V'. Nothing is done without storage.
void Hessenberg_Householder(int n, mat A, mat V);
// The same as Hessenberg_Householder.
void Hessenberg_Householder0(int n, mat A, mat V);

// Shift from the 2 x 2 block ending at A[k][k], with half the SUM of its
// diagonal elements as delta; prints " mu: %1.2E ". A[k][k], without a
// print, when delta is 0 or k < 1.
dReaL Wilkinson_shift(int k, mat A);
// Eigenvalues of A (overwritten) by shifted QR with Givens steps, deflating
// from the bottom: for row k, steps on the leading (k+1) block with the
// shift of row k until |A[k][k-1]| <= 1e-12 (|A[k][k]| + |A[k-1][k-1]|), 51
// steps at most, each printed. lambda in diagonal order, V the transform
// (input = V A V'). Returns lambda[0] / lambda[n-1].
dReaL HessQR_shift(int n, mat A, vecteur lambda, mat V);
// Converged below means: the diagonal changed by 1e-9 or less in a sweep
// (summed over all n) and no off-diagonal element left to vanish moves the
// eigenvalues of its 2 x 2 block by more than 1e-12 (|a_ii| + |a_jj|).

// Eigenvalues of A (overwritten) by shifted QR with Householder steps on
// the whole matrix, at most 19 sweeps: lambda descending, V the transform's
// columns alike. Returns |lambda[0] / lambda[n-1]|, after a non-convergence
// line when the sweeps ran out.
dReaL QR_eigenV4(int shift, int n, mat A, vecteur lambda, mat V);
// As QR_eigenV4 block by block: for k = n-1 down to 2, QR steps on the
// leading (k+1) block with that block's shift, at most 29 sweeps, until
// A[k][k-1] (the whole subdiagonal for the last block) has vanished; prints
// V V'. Needs n >= 3: returns 0.0 after a message otherwise.
dReaL QR_eigenV5(int shift, int n, mat A, vecteur lambda, mat V);

// Eigenvalues of A (not modified) by the LR iteration (LU without pivoting),
// at most 99 sweeps, until the diagonal settles (1e-8) and the strict lower
// triangle has vanished; eigenvectors by Rutishauser_eigen_vect. lambda
// descending, vectors in the columns of V. Returns |lambda[0] /
// lambda[n-1]|, after a non-convergence line when the sweeps ran out.
dReaL LU_eigenV2(int n, mat A, vecteur lambda, mat V);
// Eigenvectors V = L Y of L U L^-1 from the upper triangle of U (eigenvalues
// lambda, in U's diagonal order), normalised, sorted descending with lambda;
// prints them and the dot products of neighbouring columns (n >= 2).
// Returns 1; 0 without storage.
int Rutishauser_eigen_vect(int n, mat U, mat L, vecteur lambda, mat V);

#endif
