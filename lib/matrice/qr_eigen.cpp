// Eigenvalues by shifted QR iterations on the Hessenberg form.
#include <cmath>
#include <cstdio>

#include "eigen_general.h"
#include "eigen_iter.h"
#include "eigen_sym.h"
#include "mat_ops.h"
#include "mat_print.h"
#include "mat_scratch.h"

namespace {

// The diagonal counts as settled when it changes by no more than this.
const dReaL DIAG_SETTLED = 1e-9;
const int SWEEPS_V4 = 20; // sweeps run while the counter is below
const int SWEEPS_V5 = 30; // the same, per block
const int STEPS_HESSQR = 51;
const dReaL HESSQR_EPS = 1e-12; // relative size of a deflated subdiagonal

// Shift of the block ending at row k for the shift code; other codes keep
// the previous shift.
dReaL choose_shift(int code, int k, mat A, dReaL previous)
{
    switch (code) {
    case 1:
        return Wilkinson_shift(k, A);
    case 0:
        return A[k][k];
    case -1:
        return 0.0;
    default:
        return previous;
    }
}

// Every subdiagonal element A[i][i-1], i = first..last, negligible.
bool subdiag_negligible(int first, int last, mat A)
{
    for (int i = first; i <= last; i++)
        if (!negligible(A, i, i - 1))
            return false;
    return true;
}

// Outside its leading k1 x k1 block, Q := the identity.
void embed_block(int n, int k1, mat Q)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            if (i >= k1 || j >= k1)
                Q[i][j] = (i == j) ? 1.0 : 0.0;
}

// Rows 0..k1-1 of columns k1..n-1 of A := Q' times them (Q k1 x k1), the
// coupling of the leading block to the rest under the block's similarity.
void rotate_coupling(int n, int k1, mat Q, mat A, vecteur col)
{
    for (int j = k1; j < n; j++) {
        for (int i = 0; i < k1; i++)
            col[i] = A[i][j];
        for (int i = 0; i < k1; i++) {
            dReaL t = 0.0;
            for (int l = 0; l < k1; l++)
                t += Q[l][i] * col[l];
            A[i][j] = t;
        }
    }
}

// Scratch of the QR iterations: n x n Q, R and the transform W, vectors c, s
// (rotations) and col (a column of the coupling).
struct Sweep {
    scratch_mat W, Q, R;
    scratch_vect c, s, col;
    explicit Sweep(int n)
        : W(alloc_mat(n, n)), Q(alloc_mat(n, n)), R(alloc_mat(n, n)), c(alloc_vect(n)),
          s(alloc_vect(n)), col(alloc_vect(n))
    {
    }
    bool ok() const { return W && Q && R && c && s && col; }
};

enum Factoriser { HOUSEHOLDER, GIVENS };

// One QR step with shift mu on the leading k1 x k1 block of A, taken as a
// similarity of the whole matrix by diag(Q, I): the block becomes R Q + mu,
// its coupling to the later columns Q' times it, W becomes W diag(Q, I). The
// rows below the block have deflated and are left alone.
void block_qr_step(int n, int k1, dReaL mu, Factoriser f, mat A, Sweep &w)
{
    mat Q = w.Q.get(), R = w.R.get();
    add_to_diag(k1, A, -mu);
    if (f == HOUSEHOLDER)
        QR_House_DR2(k1, k1, A, Q, R);
    else
        QR_Givens(n, k1, A, Q, R, w.c.get(), w.s.get());
    prod_mat(k1, k1, k1, R, Q, A);
    add_to_diag(k1, A, mu);
    rotate_coupling(n, k1, Q, A, w.col.get());
    embed_block(n, k1, Q);
    mul_right(n, w.W.get(), Q);
}

// Prints " verif EigVect orthogonal :\n" and W W'.
void print_orthogonality(int n, mat W)
{
    scratch_mat Wt(alloc_mat(n, n));
    if (!Wt)
        return;
    transpose(n, n, W, Wt.get());
    scratch_mat P(prod_mat1(n, n, n, W, Wt.get()));
    if (!P)
        return;
    printf(" verif EigVect orthogonal :\n");
    print_mat(n, n, P.get());
}

} // namespace

dReaL Wilkinson_shift(int k, mat A)
{
    const dReaL d = A[k][k];
    if (k < 1)
        return d;
    const dReaL a = A[k - 1][k - 1], b = A[k][k - 1];
    // Half the sum of the diagonal elements, where the classical shift takes
    // half their difference.
    const dReaL delta = (a + d) * 0.5;
    if (delta == 0.0)
        return d;
    dReaL mu = 0.0;
    if (delta > 0.0)
        mu = d - b * b / (sqrt(b * b + delta * delta) + delta);
    else if (delta < 0.0)
        mu = d + b * b / (sqrt(b * b + delta * delta) - delta);
    printf(" mu: %1.2E ", mu);
    return mu;
}

dReaL HessQR_shift(int n, mat A, vecteur lambda, mat V)
{
    Sweep w(n);
    if (!w.ok())
        return 0.0;
    Hess(n, A, w.W.get());
    for (int k = n - 1; k >= 1; k--) {
        int count = 0;
        while (fabs(A[k][k - 1]) > HESSQR_EPS * (fabs(A[k][k]) + fabs(A[k - 1][k - 1])) &&
               count < STEPS_HESSQR) {
            count++;
            // The shift is taken off rows 0..k only: the step runs on that
            // block, the rows below it having deflated.
            block_qr_step(n, k + 1, Wilkinson_shift(k, A), GIVENS, A, w);
            printf("convergence in %d iter\n", count);
        }
        if (count > 49)
            printf("NON convergence\n");
    }
    equal_diag(n, A, lambda);
    equal_mat(n, n, w.W.get(), V);
    return lambda[0] / lambda[n - 1];
}

dReaL QR_eigenV4(int shift, int n, mat A, vecteur lambda, mat V)
{
    Sweep w(n);
    if (!w.ok())
        return 0.0;
    Hess(n, A, w.W.get());
    dReaL mu = 0.0;
    int iter = 1;
    for (; iter < SWEEPS_V4; iter++) {
        mu = choose_shift(shift, n - 1, A, mu);
        block_qr_step(n, n, mu, HOUSEHOLDER, A, w);
        if (iter == 1) {
            equal_diag(n, A, lambda);
            continue;
        }
        const dReaL delta = diag_change(n, A, lambda);
        if (delta <= DIAG_SETTLED && subdiag_negligible(1, n - 1, A))
            break;
    }
    printf(" convergence eigen values in %d iterations\n", iter);
    equal_mat(n, n, w.W.get(), V);
    tri(n, lambda, V, 0, n - 1);
    const dReaL cond = condition_figure(n, lambda);
    if (iter >= SWEEPS_V4)
        printf(" non convergence in eigen values computation\n");
    return cond;
}

dReaL QR_eigenV5(int shift, int n, mat A, vecteur lambda, mat V)
{
    if (n < 3) {
        printf("QR_eigenV5: needs a matrix of order 3 at least\n");
        return 0.0;
    }
    Sweep w(n);
    if (!w.ok())
        return 0.0;
    Hess(n, A, w.W.get());
    dReaL mu = 0.0;
    bool failed = false;
    for (int k = n - 1; k >= 2; k--) {
        int iter = 1;
        for (; iter < SWEEPS_V5; iter++) {
            mu = choose_shift(shift, k, A, mu);
            block_qr_step(n, k + 1, mu, HOUSEHOLDER, A, w);
            if (iter == 1) {
                equal_diag(n, A, lambda);
                continue;
            }
            const dReaL delta = diag_change(n, A, lambda);
            // No later block sees A[1][0]: the last one waits for it too.
            if (delta <= DIAG_SETTLED && subdiag_negligible(k == 2 ? 1 : k, k, A))
                break;
        }
        printf(" convergence eigen values in %d iterations\n", iter);
        if (iter >= SWEEPS_V5)
            failed = true;
    }
    equal_mat(n, n, w.W.get(), V);
    tri(n, lambda, V, 0, n - 1);
    print_orthogonality(n, w.W.get());
    const dReaL cond = condition_figure(n, lambda);
    if (failed)
        printf(" non convergence in eigen values computation\n");
    return cond;
}
