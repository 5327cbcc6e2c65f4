/*
 * Elementary dense matrix and vector routines on row-pointer storage, each looping over the
 * dimensions it is given in index order. Most write into an output the caller supplies. prod_mat1
 * alone allocates its result, and SWAP_col uses a scratch vector that it frees before returning.
 * DotProd feeds dNorm2, which norm_vect uses to scale a vector.
 */
#include "mat_ops.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mat_storage.h"

void transpose(int n, int m, mat A, mat At)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            At[j][i] = A[i][j];
}

void prod_mat(int n, int p, int m, mat A, mat B, mat C)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++) {
            // Each sum is kept in a local and stored once, after every product of row i and column
            // j has been added.
            dReaL s = 0.0;
            for (int k = 0; k < p; k++)
                s += A[i][k] * B[k][j];
            C[i][j] = s;
        }
}

mat prod_mat1(int n, int p, int m, mat A, mat B)
{
    // The += accumulation below starts from the zero fill of alloc_mat; a null allocation is
    // passed straight back.
    mat C = alloc_mat(n, m);
    if (C == nullptr)
        return nullptr;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            for (int k = 0; k < p; k++)
                C[i][j] += A[i][k] * B[k][j];
    return C;
}

void prod_mat_vect(int n, int m, mat A, vecteur x, vecteur y)
{
    for (int i = 0; i < n; i++) {
        // y[i] is cleared at each row, so what y held before never enters the sum.
        y[i] = 0.0;
        for (int j = 0; j < m; j++)
            y[i] += A[i][j] * x[j];
    }
}

void prod_mat_scal(int n, int m, mat A, dReaL s, mat B)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            B[i][j] = A[i][j] * s;
}

void sub_mat(int n, int m, mat A, mat B, mat C)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            C[i][j] = A[i][j] - B[i][j];
}

void prod_vect_scal(int n, vecteur x, dReaL s, vecteur y)
{
    for (int i = 0; i < n; i++)
        y[i] = x[i] * s;
}

void extract_col(int j, int n, mat A, vecteur c)
{
    for (int i = 0; i < n; i++)
        c[i] = A[i][j];
}

void SWAP_col(int j1, int j2, int n, mat A)
{
    // When the scratch vector cannot be had, the columns stay as they were and no message is
    // given.
    vecteur tmp = alloc_vect(n);
    if (tmp == nullptr)
        return;
    for (int i = 0; i < n; i++) {
        tmp[i] = A[i][j1];
        A[i][j1] = A[i][j2];
        A[i][j2] = tmp[i];
    }
    free_vect(tmp);
}

void equal_diag(int n, mat A, vecteur d)
{
    for (int i = 0; i < n; i++)
        d[i] = A[i][i];
}

void raz_mat(int n, int m, mat A)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            A[i][j] = 0.0;
}

int raz_vect(int n, vecteur v)
{
    // With n of zero or less nothing is touched, and 1 is returned either way.
    if (n > 0)
        memset(v, 0, static_cast<size_t>(n) * sizeof(dReaL));
    return 1;
}

void eye(int n, int m, mat A)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            A[i][j] = (i == j) ? 1.0 : 0.0;
}

void Hilbert_mat(int n, mat H)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            H[i][j] = 1.0 / (i + j + 1);
}

void equal_mat(int n, int m, mat A, mat B)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            B[i][j] = A[i][j];
}

dReaL DotProd(int n, vecteur x, vecteur y)
{
    dReaL s = 0.0;
    for (int i = 0; i < n; i++)
        s += x[i] * y[i];
    return s;
}

dReaL dNorm2(int n, vecteur x)
{
    return sqrt(DotProd(n, x, x));
}

void norm_vect(int n, vecteur v)
{
    // The norm is taken once before the loop, so every element is divided by the same r while v
    // changes.
    const dReaL r = dNorm2(n, v);
    for (int i = 0; i < n; i++)
        v[i] = (fabs(r) > 1e-18) ? v[i] / r : 0.0;
}

dReaL mat_norm_L1(int n, int m, dReaL *spread, mat A)
{
    dReaL max = 0.0;
    // Reading A[0][0] needs n and m of at least 1. For the single row {3, -4}, s is 7, max becomes
    // 7, min stays 3, and spread is 4.
    dReaL min = A[0][0];
    for (int i = 0; i < n; i++) {
        dReaL s = 0.0;
        for (int j = 0; j < m; j++)
            s += fabs(A[i][j]);
        if (s >= max)
            max = s;
        if (s <= min)
            min = s;
    }
    *spread = max - min;
    return max;
}

int test_mat_symetric(int n, mat A)
{
    // Only pairs below the diagonal are compared with their mirror, and the scan stops at the
    // first mismatch.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < i; j++)
            if (fabs(A[i][j] - A[j][i]) > 1e-18) {
                printf("\n non symetric matrix : ABORT !\n");
                return 0;
            }
    return 1;
}
