// Linear least-squares solvers of A x = b, A an n x m matrix (n equations,
// m unknowns): row orthogonalisation, Householder QR, singular values from
// symmetric eigenproblems, Cholesky, and the normal equations inverted through
// their eigen decomposition. All print their diagnostics as they work; A and
// b are overwritten where stated (copy them first to keep them).
#ifndef QLN_LEAST_SQUARES_H
#define QLN_LEAST_SQUARES_H

#include "mat_types.h"

// 1 when 1 <= m <= n; otherwise prints "<who>: cannot solve for <m> unknowns
// with <n> equations" and returns 0.
int lsq_dims_ok(const char *who, int n, int m);

// Orthogonalises the rows of A in place, prints their squared norms sorted
// descending, the rank (norms above 1e-7, into *rank) and the pseudo
// condition number, which it returns (0.0 when the rank is 0).
dReaL QR_Demidovich_in_line(int n, int m, int *rank, mat A);
// Minimum-norm solution x (m) of A x = b through orthogonalised rows; A and b
// are overwritten. Returns 1.0.
dReaL QR_Demidovich_Solve_in_line(int n, int m, vecteur x, vecteur b, mat A);

// Householder QR least squares: x (m) from A (n x m, R left in its upper
// triangle) and b (Q'b left in it). Returns 1; 0, with nothing changed, when
// m < 1 or m > n (after a message) or the work vector cannot be allocated.
int QR_Golub_solve(int n, int m, vecteur x, vecteur b, mat A);

// Singular values as square roots of the eigenvalues of A'A (side 'L', A is
// m x n) or A A' (side 'R', A is n x m): V (n x n) receives the eigenvectors,
// s (n) the values, descending. Returns s[0] / s[n-1].
dReaL SVD_SQR(char side, int n, int m, mat A, mat V, vecteur s);
// A = U S V': U (n x n), V (m x m), s[0..m-1] the singular values (s holds n
// values); prints the rank (values >= 1e-7). Returns s[0] / s[m-1]; 0.0 when
// m < 1 or m > n (after a message).
dReaL SVD4(int n, int m, mat A, mat U, mat V, vecteur s);
// Least-squares x (m) through the pseudo-inverse of A (n x m, not modified);
// prints the rank (values >= 1e-18) and the singular values. Returns
// s[0] / s[rank-1]; 0.0 when the rank is 0, or m < 1 or m > n (message).
dReaL SVD4_Solve(int n, int m, vecteur x, vecteur b, mat A);

// Cholesky factor L (n x n, lower) of the symmetric positive definite A.
// Returns det(A); 0.0 when A is not symmetric or a pivot is not positive
// (after a message; L is then incomplete).
dReaL Cholesky(int n, mat A, mat L);
// Solves L L' x = b with L from Cholesky; b is overwritten. Returns 1.
int Cholesky_solve(int n, vecteur x, vecteur b, mat L);

// Inv = V diag(1/lambda) V' (n x n).
void Eigen_Inv(int n, vecteur lambda, mat V, mat Inv);
// Least-squares x (m) through (A'A)^-1 A'b; prints the residual error sigma
// (n - 2 degrees of freedom; "Eigen_Solve: the residual error is not
// finite\n" instead when it is not) and leaves the standard errors of x in
// b[0..m-1]; cov (m x m), when given, receives the covariance of x,
// sigma^2 (A'A)^-1, whose diagonal those errors are the roots of. When the
// normal equations cannot give x to the digits printed, or no degree of
// freedom is left (fit_rules.h), it prints that instead of the residual
// error, and the errors and cov are not a number (x is still computed).
// Returns the condition number of A, to be judged by
// normal_equations_hold; 0.0 when m < 1 or m > n, or without storage
// (after a message).
dReaL Eigen_Solve(int n, int m, vecteur x, vecteur b, mat A, mat cov = nullptr);
// x = A^-1 b for the symmetric A (n x n) through its eigen decomposition.
// Returns |lambda[0] / lambda[n-1]|.
dReaL Eigen_Solve_square(int n, vecteur x, vecteur b, mat A);

// Selection sort of v (n) in descending order.
void QLN_sort_by_max(int n, vecteur v);
// Selection sort of v (n) in ascending order, then prints the values.
void QLN_sort_by_min(int n, vecteur v);

#endif
