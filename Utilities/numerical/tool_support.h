// Checks and storage shared by the four numerical tools.
#ifndef NUMERICAL_TOOL_SUPPORT_H
#define NUMERICAL_TOOL_SUPPORT_H

#include <cstddef>

#include "matrice.h"

// Zero-filled storage from the matrix library; ends the program with -1
// after "pb to alloc\n" when it cannot be had.
vecteur need_vect(int n);
mat need_mat(int rows, int cols);

// Ends with -1 after " pb: %s is not finite\n" (what) when one of v[0..n)
// is not finite: such a value is never printed as a result.
void require_finite(const char *what, int n, const double *v);

// Number of different values among v[0..n).
int distinct_count(int n, const double *v);

// dst (QLN_PATH bytes) = path + suffix; ends with -1 after
// " output path too long: %s%s\n" when it does not fit (a cut path would
// name another file).
void suffixed_path(char *dst, const char *path, const char *suffix);

#endif
