/*
 * Finds the eigenvalues, and optionally the eigenvectors, of a real symmetric matrix. Each driver
 * checks symmetry and copies A, so A itself is never modified. It then reduces the copy to
 * tridiagonal (d, e): tred2 builds the orthogonal transform, while tred1 only gives the values. A
 * QL routine then diagonalises (d, e). The explicit and implicit QL variants share shift_down and
 * rotate_cols. With a matrix z, each rotation is applied to its columns and d is left unsorted, so
 * the vector drivers must call tri afterwards. Without z, each converged value is inserted into a
 * descending prefix, so no sort is needed.
 */
#include "eigen_sym.h"

#include <cmath>
#include <cstdio>

#include "mat_ops.h"
#include "mat_scratch.h"

namespace {

// Serves as the absolute zero for the reductions and the rank count, and as the relative factor of
// the QL convergence tests.
const dReaL EPS = 1e-18;
const int MAX_ITER = 30;

// e[i] couples rows i-1 and i after the reductions; the QL iterations want
// e[i] coupling rows i and i+1.
void shift_down(int n, vecteur e)
{
    for (int i = 1; i < n; i++)
        e[i - 1] = e[i];
    // The last entry couples nothing; its zero also stops tql_explicit's scan for m at n-1, since
    // fabs(0) > b is false for any b >= 0.
    e[n - 1] = 0.0;
}

// Rotation of columns i and i+1 of z (no-op when z is null).
void rotate_cols(int n, mat z, int i, dReaL s, dReaL c)
{
    if (z == nullptr)
        return;
    for (int k = 0; k < n; k++) {
        // Column i+1 is overwritten first, but the new column i still needs its old value, hence
        // t.
        const dReaL t = z[k][i + 1];
        z[k][i + 1] = s * z[k][i] + c * t;
        z[k][i] = c * z[k][i] - s * t;
    }
}

// Places the converged value p among d[0..l-1], kept descending; a value
// equal to an earlier one goes before it.
void insert_descending(vecteur d, int l, dReaL p)
{
    int i = l;
    // Using >= moves equal earlier values right, so p lands before them. For example, d = {5, 3},
    // l = 2, p = 3 shifts the 3 to d[2] and stops at 5, giving {5, 3, 3}. p is passed by value, so
    // overwriting d[l] does not lose it.
    while (i > 0 && p >= d[i - 1]) {
        d[i] = d[i - 1];
        i--;
    }
    d[i] = p;
}

// QL with explicit shifts. With z, rotates its columns and leaves d
// unsorted; without z, inserts each converged value in descending order.
int tql_explicit(int n, vecteur d, vecteur e, mat z, const char *msg)
{
    shift_down(n, e);
    // f accumulates every shift subtracted from the diagonal, so d[l] + f is the true eigenvalue.
    // b is the largest tolerance seen so far and never decreases.
    dReaL f = 0.0, b = 0.0;
    for (int l = 0; l < n; l++) {
        int j = 0;
        dReaL h = EPS * (fabs(d[l]) + fabs(e[l]));
        if (h > b)
            b = h;
        int m = l;
        // m is the first index from l whose coupling is negligible; the block l..m is still
        // coupled.
        while (fabs(e[m]) > b)
            m++;
        if (m > l) {
            do {
                // The count j is reset for each l, so the limit applies per eigenvalue. On
                // failure, d and e are left mid-sweep.
                if (j == MAX_ITER) {
                    printf(msg, MAX_ITER);
                    return 0;
                }
                j++;
                dReaL g = d[l];
                dReaL p = (d[l + 1] - g) / (2.0 * e[l]);
                dReaL r = pythag(p, 1.0);
                // The sign of the denominator matches p, so p ± r adds magnitudes and avoids
                // cancellation. The new d[l] is an eigenvalue of the leading 2 x 2 block, and h =
                // g - d[l] becomes the shift.
                d[l] = (p < 0.0) ? e[l] / (p - r) : e[l] / (p + r);
                h = g - d[l];
                for (int i = l + 1; i < n; i++)
                    d[i] -= h;
                f += h;
                p = d[m];
                dReaL c = 1.0, s = 0.0;
                for (int i = m - 1; i >= l; i--) {
                    g = c * e[i];
                    h = c * p;
                    // Dividing by the larger of |p| and |e[i]| keeps the ratio at most 1, so
                    // pythag never sees a huge argument.
                    if (fabs(p) < fabs(e[i])) {
                        c = p / e[i];
                        r = pythag(c, 1.0);
                        e[i + 1] = s * e[i] * r;
                        s = 1.0 / r;
                        c = c / r;
                    } else {
                        c = e[i] / p;
                        r = pythag(c, 1.0);
                        e[i + 1] = s * p * r;
                        s = c / r;
                        c = 1.0 / r;
                    }
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);
                    rotate_cols(n, z, i, s, c);
                }
                e[l] = s * p;
                d[l] = c * p;
            } while (fabs(e[l]) > b);
        }
        // With z, the value is only restored by f and tri sorts the values later. Without z, it
        // joins the descending prefix d[0..l-1].
        if (z != nullptr)
            d[l] = d[l] + f;
        else
            insert_descending(d, l, d[l] + f);
    }
    return 1;
}

// QL with implicit shifts; z as in tql_explicit.
int tql_implicit(int n, vecteur d, vecteur e, mat z, const char *msg)
{
    shift_down(n, e);
    for (int l = 0; l < n; l++) {
        int j = 0;
        for (;;) {
            int m = l;
            // The negated <= makes a NaN count as not negligible, so a NaN ends in the
            // non-convergence message instead of passing silently.
            while (m < n - 1 && !(fabs(e[m]) <= EPS * (fabs(d[m]) + fabs(d[m + 1]))))
                m++;
            if (m == l)
                break;
            if (j == MAX_ITER) {
                printf(msg, MAX_ITER);
                return 0;
            }
            j++;
            dReaL g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            dReaL r = sqrt(g * g + 1.0);
            // Shifts by the eigenvalue of the leading 2 x 2 block nearer d[l], again with the sign
            // chosen against cancellation. The shift stays implicit, so unlike tql_explicit there
            // is no f to add back.
            g = d[m] - d[l] + ((g < 0.0) ? e[l] / (g - r) : e[l] / (g + r));
            dReaL s = 1.0, c = 1.0, p = 0.0;
            for (int i = m - 1; i >= l; i--) {
                const dReaL f = s * e[i];
                const dReaL b = c * e[i];
                // As in tql_explicit, the branch divides by the larger of |f| and |g| so that the
                // ratio passed to pythag is at most 1.
                if (fabs(f) >= fabs(g)) {
                    c = g / f;
                    r = pythag(c, 1.0);
                    e[i + 1] = f * r;
                    s = 1.0 / r;
                    c = c * s;
                } else {
                    s = f / g;
                    r = pythag(s, 1.0);
                    e[i + 1] = g * r;
                    c = 1.0 / r;
                    s = s * c;
                }
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                rotate_cols(n, z, i, s, c);
            }
            // Closes the sweep: d[l] takes the last correction, e[l] the leftover coupling, and
            // e[m] stays zero to keep the block split at m.
            d[l] = d[l] - p;
            e[l] = g;
            e[m] = 0.0;
        }
        if (z == nullptr)
            insert_descending(d, l, d[l]);
    }
    return 1;
}

// Eigenvalues and vectors through tred2 and the given QL routine.
dReaL eigen_vectors(int n, mat A, vecteur d, mat V, int (*ql)(int, vecteur, vecteur, mat),
                    bool verbose)
{
    if (verbose)
        printf(" avant test_sym \n");
    // The verbose line above is printed even when n < 1.
    if (n < 1)
        return 0.0;
    if (!test_mat_symetric(n, A)) {
        printf(verbose ? " non symetric matrix\n" : " non symetric matrix \n\n\n");
        return 0.0;
    }
    // Allocates only when V is null, so a caller's V is never released. The scratch copy, like e,
    // is freed on every return.
    scratch_mat own(V == nullptr ? alloc_mat(n, n) : nullptr);
    scratch_vect e(alloc_vect(n));
    if (V == nullptr)
        V = own.get();
    // When an allocation fails, the function returns 0.0 before d is touched.
    if (V == nullptr || !e)
        return 0.0;
    if (verbose)
        printf(" avant tred2\n");
    // Working on a copy keeps A unmodified, since tred2 overwrites its matrix with Q.
    equal_mat(n, n, A, V);
    tred2(n, d, e.get(), V);
    if (verbose)
        printf(" apres tred2\n");
    ql(n, d, e.get(), V); // after a convergence failure the partial results stand
    // Needed because tql2 and imtql2 leave d unsorted when given V.
    tri(n, d, V, 0, n - 1);
    // The ratio uses signed order, so a negative eigenvalue can be the divisor: 4 and -2 give 2. A
    // zero last eigenvalue gives inf, or NaN when d[0] is zero too.
    return fabs(d[0] / d[n - 1]);
}

// Eigenvalues only through tred1 and the given QL routine; with rank, stores
// the number of eigenvalues above 1e-18 in magnitude.
dReaL eigen_values(int n, mat A, vecteur d, int (*ql)(int, vecteur, vecteur), int *rank)
{
    if (n < 1)
        return 0.0;
    if (!test_mat_symetric(n, A)) {
        printf(" non symetric matrix\n");
        return 0.0;
    }
    // e2 is only an output of tred1; nothing reads it afterwards.
    scratch_vect e(alloc_vect(n)), e2(alloc_vect(n));
    if (!e || !e2)
        return 0.0;
    {
        // This block frees the copy before QL, which needs only d and e.
        scratch_mat a(alloc_mat(n, n));
        if (!a)
            return 0.0;
        equal_mat(n, n, A, a.get());
        tred1(n, d, e.get(), e2.get(), a.get());
    }
    // The QL status is ignored. tql1 and imtql1 already leave d descending when they converge.
    ql(n, d, e.get());
    if (rank != nullptr) {
        int r = 0;
        for (int i = 0; i < n; i++)
            if (fabs(d[i]) > EPS)
                r++;
        *rank = r;
    }
    return fabs(d[0] / d[n - 1]);
}

// Householder step of row i, u = a[i][0..i-1] (already holding f - g), h =
// u'u/2: p = A u / h goes to e, then the lower triangle of the leading i x i
// block loses u q' + q u' with q = p - (u'p / 2h) u. With keep_u, u / h is
// stored in column i for tred2's accumulation of the transform.
void reflect_row(int i, dReaL h, vecteur e, mat a, bool keep_u)
{
    dReaL f = 0.0;
    // Only the lower triangle of the leading block is read: a[j][k] for k <= j and a[k][j] for k >
    // j. Writing u / h into column i, above the diagonal, therefore cannot disturb these sums.
    for (int j = 0; j < i; j++) {
        if (keep_u)
            a[j][i] = a[i][j] / h;
        dReaL g = 0.0;
        for (int k = 0; k <= j; k++)
            g += a[j][k] * a[i][k];
        for (int k = j + 1; k < i; k++)
            g += a[k][j] * a[i][k];
        e[j] = g / h;
        // Both branches add u_j p_j, since a[j][i] g = u_j g / h = u_j e[j]. f ends as u'p.
        f = keep_u ? f + a[j][i] * g : f + a[i][j] * e[j];
    }
    const dReaL hh = f / (h + h);
    for (int j = 0; j < i; j++) {
        f = a[i][j];
        const dReaL g = e[j] - hh * f;
        e[j] = g;
        // Ascending j matters: e[0..j] already hold q when row j is updated.
        for (int k = 0; k <= j; k++)
            a[j][k] = a[j][k] - e[k] * f - a[i][k] * g;
    }
}

} // namespace

dReaL pythag(dReaL a, dReaL b)
{
    const dReaL p = fabs(a), q = fabs(b);
    // These early returns avoid dividing by zero below.
    if (q == 0.0)
        return p;
    if (p == 0.0)
        return q;
    // Scaling by the larger magnitude keeps the squared ratio at most 1, so nothing overflows. For
    // example, pythag(1e200, 1e200) = 1e200 sqrt 2.
    if (p > q)
        return p * sqrt(1.0 + (q / p) * (q / p));
    return q * sqrt(1.0 + (p / q) * (p / q));
}

int tred2(int n, vecteur d, vecteur e, mat a)
{
    // Rows are reduced from the bottom up. For each row i, e[0..i-1] serve as scratch for
    // reflect_row and are assigned their final values when the loop reaches them.
    for (int i = n - 1; i >= 1; i--) {
        dReaL f = a[i][i - 1];
        dReaL s = 0.0;
        for (int k = 0; k < i - 1; k++)
            s += a[i][k] * a[i][k];
        dReaL h = f * f + s;
        // A row already tridiagonal needs no reflection. h = 0 in d[i] tells the accumulation
        // phase to skip it.
        if (s < EPS) {
            e[i] = f;
            h = 0.0;
        } else {
            // g takes the opposite sign of f, so f - g does not cancel. For example, with f = 3
            // and s = 16: h = 25, g = -5, h becomes 40 and u's last entry is 8. Then u'u / 2 = (64
            // + 16) / 2 = 40.
            dReaL g = (f >= 0.0) ? -sqrt(h) : sqrt(h);
            e[i] = g;
            h = h - f * g;
            a[i][i - 1] = f - g;
            reflect_row(i, h, e, a, true);
        }
        d[i] = h;
    }
    d[0] = 0.0;
    e[0] = 0.0;
    for (int i = 0; i < n; i++) {
        // Applies the reflection of row i, stored as u in row i and u / h in column i, to columns
        // 0..i-1 of the transform built so far.
        if (d[i] != 0.0) {
            for (int j = 0; j < i; j++) {
                dReaL g = 0.0;
                for (int k = 0; k < i; k++)
                    g += a[i][k] * a[k][j];
                for (int k = 0; k < i; k++)
                    a[k][j] = a[k][j] - g * a[k][i];
            }
        }
        // Only now does d[i] get the tridiagonal diagonal. Row and column i then become the
        // identity part of Q.
        d[i] = a[i][i];
        a[i][i] = 1.0;
        for (int j = 0; j < i; j++)
            a[i][j] = a[j][i] = 0.0;
    }
    return 0;
}

int tred1(int n, vecteur d, vecteur e, vecteur e2, mat a)
{
    // The original diagonal is saved in d and swapped back into a at the end of each row.
    for (int i = 0; i < n; i++)
        d[i] = a[i][i];
    for (int i = n - 1; i >= 0; i--) {
        dReaL h = 0.0;
        for (int k = 0; k < i; k++)
            h += a[i][k] * a[i][k];
        // For i = 0, h is always 0, so e[0] = 0. a[i][i-1] below is read only when i >= 1.
        if (h <= EPS) {
            e[i] = 0.0;
            e2[i] = 0.0;
        } else {
            // e2[i] = h equals g squared, that is e[i] squared.
            e2[i] = h;
            dReaL f = a[i][i - 1];
            dReaL g = (f >= 0.0) ? -sqrt(h) : sqrt(h);
            e[i] = g;
            a[i][i - 1] = f - g;
            h = h - f * g;
            reflect_row(i, h, e, a, false);
        }
        const dReaL t = d[i];
        d[i] = a[i][i];
        a[i][i] = t;
    }
    return 0;
}

int tql1(int n, vecteur d, vecteur e)
{
    return tql_explicit(n, d, e, nullptr, "no convergence tqli1: %d iter. \n");
}

int tql2(int n, vecteur d, vecteur e, mat z)
{
    return tql_explicit(n, d, e, z, "no convergence tql2: %d iter. \n");
}

int imtql1(int n, vecteur d, vecteur e)
{
    return tql_implicit(n, d, e, nullptr, "no convergence imtql1 B0: %d iter. \n");
}

int imtql2(int n, vecteur d, vecteur e, mat z)
{
    return tql_implicit(n, d, e, z, "no convergence imtql2 B0: %d iter. \n");
}

void permute(int n, vecteur d, mat V, int i, int j)
{
    dReaL t = d[i];
    d[i] = d[j];
    d[j] = t;
    for (int k = 0; k < n; k++) {
        t = V[k][i];
        V[k][i] = V[k][j];
        V[k][j] = t;
    }
}

void tri(int n, vecteur d, mat V, int lo, int hi)
{
    if (lo >= hi)
        return;
    // The middle element is moved to lo as the pivot. Larger values are gathered left of it,
    // giving a descending order.
    permute(n, d, V, lo, (lo + hi) / 2);
    int last = lo;
    for (int i = lo + 1; i <= hi; i++)
        if (d[i] > d[lo]) {
            last++;
            permute(n, d, V, last, i);
        }
    permute(n, d, V, lo, last);
    tri(n, d, V, lo, last - 1);
    tri(n, d, V, last + 1, hi);
}

dReaL eigenV2_TQLI(int n, mat A, vecteur d, mat V)
{
    return eigen_vectors(n, A, d, V, imtql2, false);
}

dReaL eigenV2_TQLE(int n, mat A, vecteur d, mat V)
{
    return eigen_vectors(n, A, d, V, tql2, true);
}

dReaL eigenVal_TQL1(int n, mat A, vecteur d)
{
    return eigen_values(n, A, d, tql1, nullptr);
}

// This wrapper takes rank second, unlike the order of the shared helper.
dReaL eigenVal_imTQL1(int n, int *rank, mat A, vecteur d)
{
    return eigen_values(n, A, d, imtql1, rank);
}
