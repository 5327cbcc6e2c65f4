// Householder reflectors and the QR factorisation built from them.
#include <cstdio>

#include "eigen_general.h"
#include "mat_ops.h"
#include "mat_scalar.h"
#include "mat_scratch.h"
#include "mat_tolerance.h"

namespace {

// Q := H_0 ... H_(m-1) applied to the identity from the last reflector on,
// element i of reflector j read through vj(j, i).
template <typename Reflector>
void form_product(int n, int m, dReaL f, Reflector vj, mat Q)
{
    eye(n, n, Q);
    // Applying H_j = I - f v_j v_j' from the left, last first, gives Q = H_0 ... H_(m-1). Columns
    // l < j are still unit columns, zero from row j down, which H_j leaves unchanged, so the inner
    // loop starts at l = j.
    for (int j = m - 1; j >= 0; j--)
        for (int l = j; l < n; l++) {
            dReaL t = 0.0;
            for (int i = j; i < n; i++)
                t += vj(j, i) * Q[i][l];
            t = f * t;
            for (int i = j; i < n; i++)
                Q[i][l] = Q[i][l] - vj(j, i) * t;
        }
}

} // namespace

void cal_reflector(int k, int n, vecteur v, mat A)
{
    for (int i = k; i < n; i++)
        v[i] = A[i][k];
    dReaL sigma = dNorm2(n - k, v + k);
    if (sigma < MAT_ZERO)
        sigma = 0.0;
    // Adding sigma with v[k]'s own sign avoids cancellation; once v has unit length, I - 2 v v'
    // maps column k onto a multiple of e_k. For column (3, 4): v = (8, 4) before scaling, image
    // (-5, 0).
    v[k] = v[k] + dSigne(v[k]) * sigma;
    norm_vect(n - k, v + k);
}

void apply_reflector(int k, int n, int m, vecteur v, mat A)
{
    // The factor 2 assumes v has unit length, as cal_reflector leaves it.
    for (int j = k; j < m; j++) {
        dReaL t = 0.0;
        for (int i = k; i < n; i++)
            t += v[i] * A[i][j];
        for (int i = k; i < n; i++)
            A[i][j] = A[i][j] - 2.0 * t * v[i];
    }
}

void Form_Q(int n, int m, dReaL f, mat V)
{
    scratch_mat Q(alloc_mat(n, n));
    if (!Q)
        return;
    // Reflector j is row j of V, as QR_House_DR2 stores it. Q is built apart because V is read
    // throughout, then copied over it.
    form_product(n, m, f, [V](int j, int i) { return V[j][i]; }, Q.get());
    equal_mat(n, n, Q.get(), V);
}

void Form_Q1(int n, int m, dReaL f, mat V, mat Q)
{
    // Here reflector j is column j of V, so Q must be a different matrix from V.
    form_product(n, m, f, [V](int j, int i) { return V[i][j]; }, Q);
}

void QR_House_DR2(int n, int m, mat A, mat V, mat R)
{
    scratch_vect vs(alloc_vect(n));
    if (!vs)
        return;
    vecteur v = vs.get();
    // Reflector k is computed from column k as the earlier reflectors left it.
    for (int k = 0; k < m; k++) {
        cal_reflector(k, n, v, A);
        apply_reflector(k, n, m, v, A);
        for (int i = k; i < n; i++)
            V[k][i] = v[i];
    }
    for (int i = 0; i < n && i < m; i++)
        for (int j = i; j < m; j++)
            R[i][j] = A[i][j];
    Form_Q(n, m, 2.0, V);
}

// Solves Q R = A one column at a time: q_j = (a_j - sum over l < j of R[l][j] q_l) / R[j][j]. On a
// zero diagonal element it stops with the message and 0, with the earlier columns already written.
int cal_Q_from_RA(int n, int m, mat A, mat Q, mat R)
{
    if (R[0][0] == 0.0) {
        printf(" A is singular !\n");
        return 0;
    }
    for (int i = 0; i < n; i++)
        Q[i][0] = A[i][0] / R[0][0];
    for (int j = 1; j < m; j++) {
        if (R[j][j] == 0.0) {
            printf(" A is singular !\n");
            return 0;
        }
        for (int i = 0; i < n; i++) {
            dReaL t = 0.0;
            for (int l = 0; l < j; l++)
                t += R[l][j] * Q[i][l];
            Q[i][j] = (A[i][j] - t) / R[j][j];
        }
    }
    return 1;
}
