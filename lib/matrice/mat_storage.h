// Allocation and release of matrices and vectors.
#ifndef QLN_MAT_STORAGE_H
#define QLN_MAT_STORAGE_H

#include "mat_types.h"

// Zero-filled rows x cols matrix (row pointers + one block).
// Returns null, silently, when either allocation fails (nothing is leaked).
mat alloc_mat(int rows, int cols);
fmat alloc_fmat(int rows, int cols);

// Zero-filled vector of n elements; null, silently, on failure.
vecteur alloc_vect(int n);
fvecteur alloc_fvect(int n);

// Release storage made by the allocators above; null does nothing.
void free_vect(vecteur v);
void free_fvect(fvecteur v);
void free_mat(mat A);
void free_fmat(fmat A);

#endif
