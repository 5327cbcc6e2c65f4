// Eigenvalues and eigenvectors of a real symmetric matrix: Householder
// reduction to tridiagonal form, QL iterations (explicit or implicit shifts),
// descending sort. Eigenvectors are the COLUMNS of V, column k for d[k].
// Tolerance 1e-18 (absolute zero, relative convergence factor); at most 30
// QL iterations per eigenvalue.
#ifndef QLN_EIGEN_SYM_H
#define QLN_EIGEN_SYM_H

#include "mat_types.h"

// sqrt(a*a + b*b) without overflow or destructive underflow.
dReaL pythag(dReaL a, dReaL b);

// Tridiagonal form of the lower triangle of a: diagonal in d, e[i] couples
// rows i-1 and i (e[0] = 0), e2 = e squared. a's strict lower triangle is
// overwritten, its diagonal restored. Returns 0.
int tred1(int n, vecteur d, vecteur e, vecteur e2, mat a);
// Tridiagonal form into d, e as tred1; a is replaced by the orthogonal Q with
// A = Q T Q'. Returns 0.
int tred2(int n, vecteur d, vecteur e, mat a);

// Eigenvalues of the tridiagonal (d, e) into d, sorted descending, explicit
// shifts; e is destroyed. Returns 1, or 0 after a message when one
// eigenvalue does not converge in 30 iterations (d, e left as they stand).
int tql1(int n, vecteur d, vecteur e);
// As tql1, unsorted, rotating the columns of the n x n matrix z (start from
// tred2's Q to get the eigenvectors of A). Returns 1, or 0 after a message.
int tql2(int n, vecteur d, vecteur e, mat z);
// As tql1 with implicit shifts. Returns 1, or 0 after a message.
int imtql1(int n, vecteur d, vecteur e);
// As tql2 with implicit shifts. Returns 1, or 0 after a message.
int imtql2(int n, vecteur d, vecteur e, mat z);

// Sorts d[lo..hi] (bounds included) descending, carrying the columns of the
// n-row matrix V along. The order of equal values is not kept.
void tri(int n, vecteur d, mat V, int lo, int hi);
// Exchanges d[i] and d[j] and columns i and j of V over rows 0..n-1.
void permute(int n, vecteur d, mat V, int i, int j);

// Eigenvalues of the symmetric A (not modified) into d, descending, and the
// eigenvectors into the columns of V (scratch when V is null). Returns
// |d[0] / d[n-1]|; 0.0 after messages when A is not symmetric, or n < 1.
dReaL eigenV2_TQLI(int n, mat A, vecteur d, mat V);
// As eigenV2_TQLI with explicit shifts, printing its progress.
dReaL eigenV2_TQLE(int n, mat A, vecteur d, mat V);
// Eigenvalues only of the symmetric A into d, descending (explicit shifts).
// Returns |d[0] / d[n-1]|; 0.0 after messages when A is not symmetric.
dReaL eigenVal_TQL1(int n, mat A, vecteur d);
// As eigenVal_TQL1 with implicit shifts; *rank receives the number of
// eigenvalues with |d| > 1e-18 (not written when A is not symmetric).
dReaL eigenVal_imTQL1(int n, int *rank, mat A, vecteur d);

#endif
