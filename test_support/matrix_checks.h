// Tests only: matrices and vectors written out in a test, and the checks
// of the factorisations and eigen methods, each the departure from an
// identity (a product, orthogonality, the invariants of a similarity).
#ifndef QLN_MATRIX_CHECKS_H
#define QLN_MATRIX_CHECKS_H

#include <cmath>
#include <initializer_list>

#include "mat_scratch.h"
#include "matrice.h"

// n x m matrix filled row after row from v (zeros past its end).
inline scratch_mat make_mat(int n, int m, std::initializer_list<double> v)
{
    scratch_mat A(alloc_mat(n, m));
    auto it = v.begin();
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m && it != v.end(); j++)
            A.get()[i][j] = *it++;
    return A;
}

// Vector of the values of v.
inline scratch_vect make_vect(std::initializer_list<double> v)
{
    scratch_vect x(alloc_vect(static_cast<int>(v.size())));
    int i = 0;
    for (double e : v)
        x.get()[i++] = e;
    return x;
}

// Largest |A[i][j] - B[i][j]| over n x m.
inline double max_diff(int n, int m, mat A, mat B)
{
    double e = 0.0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            e = std::fmax(e, std::fabs(A[i][j] - B[i][j]));
    return e;
}

// Largest departure of A B (A n x p, B p x m) from C.
inline double product_error(int n, int p, int m, mat A, mat B, mat C)
{
    scratch_mat P(prod_mat1(n, p, m, A, B));
    return max_diff(n, m, P.get(), C);
}

// Largest departure of Q'Q from the identity (Q n x m).
inline double orthogonality_error(int n, int m, mat Q)
{
    scratch_mat Qt(alloc_mat(m, n)), I(alloc_mat(m, m));
    transpose(n, m, Q, Qt.get());
    eye(m, m, I.get());
    return product_error(m, n, m, Qt.get(), Q, I.get());
}

// Largest departure of a factorisation A = Q R (Q n x k, R k x m) from A
// and of Q from orthonormal columns.
inline double qr_error(int n, int k, int m, mat Q, mat R, mat A)
{
    return std::fmax(product_error(n, k, m, Q, R, A), orthogonality_error(n, k, Q));
}

// Largest departure of V H V' from A (all n x n).
inline double similarity_error(int n, mat V, mat H, mat A)
{
    scratch_mat Vt(alloc_mat(n, n));
    transpose(n, n, V, Vt.get());
    scratch_mat VH(prod_mat1(n, n, n, V, H));
    return product_error(n, n, n, VH.get(), Vt.get(), A);
}

inline double trace(int n, mat A)
{
    double t = 0.0;
    for (int i = 0; i < n; i++)
        t += A[i][i];
    return t;
}

inline double frobenius(int n, int m, mat A)
{
    double s = 0.0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            s += A[i][j] * A[i][j];
    return std::sqrt(s);
}

// Copy of the n x m matrix A.
inline scratch_mat copy_of(int n, int m, mat A)
{
    scratch_mat B(alloc_mat(n, m));
    equal_mat(n, m, A, B.get());
    return B;
}

// Reproducible n x m matrix with entries in [-1, 1).
inline scratch_mat pseudo_random(int n, int m, unsigned seed)
{
    scratch_mat A(alloc_mat(n, m));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++) {
            seed = seed * 1103515245u + 12345u;
            A.get()[i][j] = ((seed >> 8) % 20001u) / 10000.0 - 1.0;
        }
    return A;
}

#endif
