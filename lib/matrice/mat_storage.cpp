#include "mat_storage.h"

#include <cstddef>
#include <cstdlib>

namespace {

// Row pointers into one block; releases the pointer array when the block
// cannot be had.
template <typename T>
T **alloc_rows(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        return nullptr;
    const size_t nr = static_cast<size_t>(rows);
    const size_t nc = static_cast<size_t>(cols);
    // At least one row pointer and one element, so that row 0 always holds
    // the block the release routine frees.
    T **A = static_cast<T **>(calloc(nr > 0 ? nr : 1, sizeof(T *)));
    if (A == nullptr)
        return nullptr;
    T *block = static_cast<T *>(calloc(nr * nc > 0 ? nr * nc : 1, sizeof(T)));
    if (block == nullptr) {
        free(A);
        return nullptr;
    }
    A[0] = block;
    for (size_t i = 1; i < nr; i++)
        A[i] = block + i * nc;
    return A;
}

template <typename T>
void free_rows(T **A)
{
    if (A == nullptr)
        return;
    free(A[0]);
    A[0] = nullptr;
    free(A);
}

template <typename T>
T *alloc_array(int n)
{
    if (n < 0)
        return nullptr;
    return static_cast<T *>(calloc(static_cast<size_t>(n), sizeof(T)));
}

} // namespace

mat alloc_mat(int rows, int cols) { return alloc_rows<dReaL>(rows, cols); }
fmat alloc_fmat(int rows, int cols) { return alloc_rows<ReaL>(rows, cols); }
vecteur alloc_vect(int n) { return alloc_array<dReaL>(n); }
fvecteur alloc_fvect(int n) { return alloc_array<ReaL>(n); }
void free_vect(vecteur v) { free(v); }
void free_fvect(fvecteur v) { free(v); }
void free_mat(mat A) { free_rows(A); }
void free_fmat(fmat A) { free_rows(A); }
