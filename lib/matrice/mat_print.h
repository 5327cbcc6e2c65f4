// Printing of matrices and vectors on standard output.
#ifndef QLN_MAT_PRINT_H
#define QLN_MAT_PRINT_H

#include "mat_types.h"

// Prints the n x m matrix row by row, then an empty line. One format for all
// elements, chosen from |A[n-1][m-1]|: " %+1.3E " above 10000 or below
// 0.0001 (zero included), " %+9.5f " otherwise. Needs n, m >= 1.
void print_mat(int n, int m, mat A);
// Prints each element with " %1.5e ", then a newline.
void print_vect(int n, vecteur v);

#endif
