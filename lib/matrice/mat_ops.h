// Elementary operations on matrices and vectors of doubles.
// Dimensions come first (rows before columns) and are trusted. Outputs of
// transpose, prod_mat, prod_mat1 and prod_mat_vect must not alias their
// inputs; the element-wise routines may work in place.
#ifndef QLN_MAT_OPS_H
#define QLN_MAT_OPS_H

#include "mat_types.h"

// At[j][i] = A[i][j] for the n x m matrix A (At is m x n).
void transpose(int n, int m, mat A, mat At);
// C = A B, A n x p, B p x m, C n x m.
void prod_mat(int n, int p, int m, mat A, mat B, mat C);
// New n x m matrix A B (A n x p, B p x m); the caller frees it with free_mat.
// Null when it cannot be allocated.
mat prod_mat1(int n, int p, int m, mat A, mat B);
// y = A x for A n x m; y is cleared first.
void prod_mat_vect(int n, int m, mat A, vecteur x, vecteur y);
// B = s A.
void prod_mat_scal(int n, int m, mat A, dReaL s, mat B);
// C = A - B.
void sub_mat(int n, int m, mat A, mat B, mat C);
// y = s x.
void prod_vect_scal(int n, vecteur x, dReaL s, vecteur y);
// c[i] = A[i][j] for i < n.
void extract_col(int j, int n, mat A, vecteur c);
// Exchanges columns j1 and j2 over rows 0..n-1.
void SWAP_col(int j1, int j2, int n, mat A);
// d[i] = A[i][i] for i < n.
void equal_diag(int n, mat A, vecteur d);
// Sets the n x m elements to 0.
void raz_mat(int n, int m, mat A);
// Sets n doubles to 0; returns 1.
int raz_vect(int n, vecteur v);
// Identity pattern over n x m.
void eye(int n, int m, mat A);
// H[i][j] = 1/(i+j+1), i, j < n.
void Hilbert_mat(int n, mat H);
// B = A, element by element.
void equal_mat(int n, int m, mat A, mat B);
// Sum of x[i] y[i] in index order.
dReaL DotProd(int n, vecteur x, vecteur y);
// Euclidean norm.
dReaL dNorm2(int n, vecteur x);
// Scales v to unit length; a norm of 1e-18 or less gives the zero vector.
void norm_vect(int n, vecteur v);
// Largest absolute row sum; *spread receives it minus the smallest row sum,
// the smallest starting from the signed element A[0][0].
dReaL mat_norm_L1(int n, int m, dReaL *spread, mat A);
// 1 when |A[i][j] - A[j][i]| <= 1e-18 for every pair; otherwise prints
// "\n non symetric matrix : ABORT !\n" and returns 0.
int test_mat_symetric(int n, mat A);

#endif
