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

// Before a routine prints its figures: 1 when the n values of v are all
// finite; otherwise prints "%s: %s is not finite\n" (who, what) and
// returns 0, and the routine prints none of them. No nan or inf is printed
// as a result.
int finite_to_print(const char *who, const char *what, int n, const dReaL *v);

#endif
