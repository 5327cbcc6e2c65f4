// Reductions to upper Hessenberg form by similarity transforms.
#include <cmath>

#include "eigen_general.h"
#include "eigen_sym.h"
#include "mat_ops.h"
#include "mat_scalar.h"
#include "mat_scratch.h"
#include "mat_tolerance.h"

namespace {

// Exchanges rows r and s of A over columns 0..n-1.
void swap_rows(int n, mat A, int r, int s)
{
    for (int j = 0; j < n; j++) {
        const dReaL t = A[r][j];
        A[r][j] = A[s][j];
        A[s][j] = t;
    }
}

// Element j of row p of A (rows) or of column p (columns).
dReaL &line(mat A, bool rows, int p, int j)
{
    return rows ? A[p][j] : A[j][p];
}

// Line p := c line p + s line i, line i := -s line p + c line i over
// elements j0..n-1, the lines being rows or columns of A.
void rotate(bool rows, int j0, int n, mat A, int p, int i, dReaL c, dReaL s)
{
    for (int j = j0; j < n; j++) {
        dReaL &x = line(A, rows, p, j), &y = line(A, rows, i, j);
        const dReaL x0 = x;
        x = c * x0 + s * y;
        y = -s * x0 + c * y;
    }
}

// Elements of lines p and i of A below 1e-18 in magnitude := 0.
void flush(bool rows, int n, mat A, int p, int i)
{
    const int both[2] = {p, i};
    for (int j = 0; j < n; j++)
        for (int q : both)
            if (fabs(line(A, rows, q, j)) < MAT_ZERO)
                line(A, rows, q, j) = 0.0;
}

// Line q := line q - (u . line q / h) u over elements lo..hi-1.
void reflect(bool rows, int q, int lo, int hi, vecteur u, dReaL h, mat A)
{
    dReaL t = 0.0;
    for (int j = lo; j < hi; j++)
        t += u[j] * line(A, rows, q, j);
    t = t / h;
    for (int j = lo; j < hi; j++)
        line(A, rows, q, j) -= t * u[j];
}

const bool ROWS = true, COLS = false;

} // namespace

void orthes(int n, int low, int high, mat A)
{
    scratch_vect us(alloc_vect(n));
    if (!us)
        return;
    vecteur u = us.get();
    for (int m = low + 1; m <= high - 2; m++) {
        dReaL h = 0.0;
        for (int i = m; i < high; i++) {
            u[i] = A[i][m - 1];
            h += u[i] * u[i];
        }
        if (h <= MAT_ZERO) {
            A[m][m - 1] = 0.0;
            continue;
        }
        const dReaL g = (u[m] >= 0.0) ? -sqrt(h) : sqrt(h);
        h = h - u[m] * g;
        u[m] = u[m] - g;
        // (I - u u'/h) from the left on columns m..n-1, then from the right
        // on rows 0..high-1.
        for (int j = m; j < n; j++)
            reflect(COLS, j, m, high, u, h, A);
        for (int i = 0; i < high; i++)
            reflect(ROWS, i, m, high, u, h, A);
        A[m][m - 1] = g;
    }
}

void Hess(int n, mat A, mat V)
{
    eye(n, n, V);
    scratch_vect cs(alloc_vect(n)), ss(alloc_vect(n));
    scratch_mat W(alloc_mat(n, n));
    if (!cs || !ss || !W)
        return;
    vecteur c = cs.get(), s = ss.get();
    for (int k = 0; k + 1 < n; k++) {
        int r = k + 1;
        for (int i = k + 2; i < n; i++)
            if (fabs(A[i][k]) > fabs(A[r][k]))
                r = i;
        if (A[r][k] == 0.0)
            continue;
        if (r != k + 1) {
            swap_rows(n, A, r, k + 1);
            swap_rows(n, V, r, k + 1);
            SWAP_col(r, k + 1, n, A);
        }
        // Rotations of rows k+1 and i zero column k below the subdiagonal;
        // the same rotations then act on the columns.
        for (int i = k + 2; i < n; i++) {
            const dReaL t = A[i][k] / A[k + 1][k];
            c[i] = 1.0 / pythag(1.0, t);
            s[i] = t * c[i];
            rotate(ROWS, 0, n, A, k + 1, i, c[i], s[i]);
            rotate(ROWS, 0, n, V, k + 1, i, c[i], s[i]);
            A[i][k] = 0.0;
            flush(ROWS, n, A, k + 1, i);
        }
        for (int i = k + 2; i < n; i++) {
            rotate(COLS, 0, n, A, k + 1, i, c[i], s[i]);
            flush(COLS, n, A, k + 1, i);
        }
    }
    transpose(n, n, V, W.get());
    equal_mat(n, n, W.get(), V);
}

void Hessenberg_Givens(int n, mat A)
{
    for (int k = 0; k + 2 < n; k++)
        for (int i = k + 2; i < n; i++) {
            const dReaL r = sqrt(A[k + 1][k] * A[k + 1][k] + A[i][k] * A[i][k]);
            if (r == 0.0)
                continue;
            const dReaL c = A[k + 1][k] / r, s = A[i][k] / r;
            A[k + 1][k] = r;
            A[i][k] = 0.0;
            rotate(ROWS, k + 1, n, A, k + 1, i, c, s);
            rotate(COLS, 0, n, A, k + 1, i, c, s);
        }
}

void Hessenberg_Householder(int n, mat A, mat V)
{
    scratch_mat B(alloc_mat(n, n)), H(alloc_mat(n, n)), T(alloc_mat(n, n));
    scratch_vect us(alloc_vect(n));
    if (!B || !H || !T || !us)
        return;
    vecteur u = us.get();
    equal_mat(n, n, A, B.get());
    eye(n, n, V);
    for (int k = 0; k + 2 < n; k++) {
        mat b = B.get();
        dReaL S = 0.0;
        for (int i = k + 1; i < n; i++)
            S += b[i][k] * b[i][k];
        if (S == 0.0)
            continue;
        // H = I - u u' / r2 with u'u = 2 r2 maps column k onto alpha e_(k+1).
        const dReaL alpha = -dSigne(b[k + 1][k]) * sqrt(S);
        const dReaL r2 = (alpha - b[k + 1][k]) * alpha;
        raz_vect(n, u);
        u[k + 1] = b[k + 1][k] - alpha;
        for (int i = k + 2; i < n; i++)
            u[i] = b[i][k];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                H.get()[i][j] = ((i == j) ? 1.0 : 0.0) - u[i] * u[j] / r2;
        prod_mat(n, n, n, b, H.get(), T.get());
        prod_mat(n, n, n, H.get(), T.get(), b);
        prod_mat(n, n, n, V, H.get(), T.get());
        equal_mat(n, n, T.get(), V);
    }
    equal_mat(n, n, B.get(), A);
}

void Hessenberg_Householder0(int n, mat A, mat V)
{
    Hessenberg_Householder(n, A, V);
}
