/*
 * Checks the symmetric eigen drivers against spectra known in closed form, dense and
 * ill-conditioned matrices, and small and diagonal cases. It also covers the refusal of
 * non-symmetric input, printed progress, non-convergence, the sort and pythag. captured runs its
 * lambda and returns what it printed, so output can be compared or kept out of the log.
 * expect_decomposition is the common check: it tests reconstruction, orthonormality and descending
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"

namespace {

const double PI = 4.0 * atan(1.0);

// Checks V D V' = A and V'V = I to tol, and that d is descending.
void expect_decomposition(int n, mat A, const double *d, mat V, double tol)
{
    for (int i = 0; i + 1 < n; i++)
        EXPECT_GE(d[i], d[i + 1]);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            double vdv = 0.0, vtv = 0.0;
            for (int k = 0; k < n; k++) {
                // Column k of V belongs to d[k], so (V D V')_ij sums V[i][k] d[k] V[j][k].
                vdv += V[i][k] * d[k] * V[j][k];
                vtv += V[k][i] * V[k][j];
            }
            EXPECT_NEAR(vdv, A[i][j], tol) << i << "," << j;
            EXPECT_NEAR(vtv, i == j ? 1.0 : 0.0, tol) << i << "," << j;
        }
}

// The second-difference matrix tridiag(-1, 2, -1): eigenvalues
// 2 - 2 cos(k pi / (n + 1)), k = 1..n.
scratch_mat second_difference(int n, std::vector<double> &eig)
{
    scratch_mat A(alloc_mat(n, n));
    for (int i = 0; i < n; i++) {
        A.get()[i][i] = 2.0;
        if (i > 0)
            A.get()[i][i - 1] = A.get()[i - 1][i] = -1.0;
    }
    eig.clear();
    // Running k from n down gives the values in descending order, since 2 - 2 cos(k pi / (n + 1))
    // grows with k.
    for (int k = n; k >= 1; k--)
        eig.push_back(2.0 - 2.0 * cos(k * PI / (n + 1)));
    return A;
}

TEST(EigenSym, EveryDriverFindsTheAnalyticSpectrum)
{
    const int n = 7;
    std::vector<double> eig;
    scratch_mat A = second_difference(n, eig);
    scratch_vect d(alloc_vect(n));
    scratch_mat V(alloc_mat(n, n));
    const double ratio = eig[0] / eig[n - 1];

    typedef double (*VecDriver)(int, mat, vecteur, mat);
    for (VecDriver drv : {eigenV2_TQLI, eigenV2_TQLE}) {
        // eigenV2_TQLE prints its progress, so its output is captured.
        captured([&] { EXPECT_NEAR(drv(n, A.get(), d.get(), V.get()), ratio, 1e-9); });
        for (int k = 0; k < n; k++)
            EXPECT_NEAR(d.get()[k], eig[k], 1e-13);
        expect_decomposition(n, A.get(), d.get(), V.get(), 1e-13);
    }
    EXPECT_NEAR(eigenVal_TQL1(n, A.get(), d.get()), ratio, 1e-9);
    for (int k = 0; k < n; k++)
        EXPECT_NEAR(d.get()[k], eig[k], 1e-13);
    int rank = -1;
    EXPECT_NEAR(eigenVal_imTQL1(n, &rank, A.get(), d.get()), ratio, 1e-9);
    // Every eigenvalue of the second-difference matrix is positive, so all n count toward the
    // rank.
    EXPECT_EQ(rank, n);
    for (int k = 0; k < n; k++)
        EXPECT_NEAR(d.get()[k], eig[k], 1e-13);
}

TEST(EigenSym, DenseMatricesDecompose)
{
    // A dense symmetric matrix with mixed signs and the ill-conditioned
    // Hilbert matrix; the drivers are left with A untouched.
    scratch_mat D = make_mat(5, 5, {4, -2, 1, 0.5, 3,   -2, 6, 0, -1, 2,  1, 0, -3, 2, 1,
                                    0.5, -1, 2, 5, -4,  3, 2, 1, -4, 1});
    scratch_mat H(alloc_mat(6, 6));
    Hilbert_mat(6, H.get());
    struct Case {
        int n;
        mat A;
    } cases[] = {{5, D.get()}, {6, H.get()}};
    for (const Case &c : cases) {
        // The copy is used to prove that the drivers leave A untouched.
        scratch_mat keep(alloc_mat(c.n, c.n));
        equal_mat(c.n, c.n, c.A, keep.get());
        scratch_vect d(alloc_vect(c.n)), d1(alloc_vect(c.n)), d2(alloc_vect(c.n));
        scratch_mat V(alloc_mat(c.n, c.n));
        eigenV2_TQLI(c.n, c.A, d.get(), V.get());
        expect_decomposition(c.n, c.A, d.get(), V.get(), 1e-12);
        captured([&] { eigenV2_TQLE(c.n, c.A, d1.get(), V.get()); });
        expect_decomposition(c.n, c.A, d1.get(), V.get(), 1e-12);
        eigenVal_TQL1(c.n, c.A, d1.get());
        int rank = 0;
        eigenVal_imTQL1(c.n, &rank, c.A, d2.get());
        // The sum of the eigenvalues must equal the trace.
        double trace = 0.0, sum = 0.0;
        for (int i = 0; i < c.n; i++) {
            trace += c.A[i][i];
            sum += d.get()[i];
            EXPECT_NEAR(d1.get()[i], d.get()[i], 1e-12);
            EXPECT_NEAR(d2.get()[i], d.get()[i], 1e-12);
            for (int j = 0; j < c.n; j++)
                EXPECT_EQ(c.A[i][j], keep.get()[i][j]);
        }
        EXPECT_NEAR(sum, trace, 1e-12);
    }
}

TEST(EigenSym, ReductionsGiveTheSameTridiagonal)
{
    const int n = 4;
    scratch_mat A = make_mat(n, n, {4, 1, -2, 2, 1, 2, 0, 1, -2, 0, 3, -2, 2, 1, -2, -1});
    scratch_mat Q(alloc_mat(n, n)), a(alloc_mat(n, n));
    equal_mat(n, n, A.get(), Q.get());
    equal_mat(n, n, A.get(), a.get());
    double d2[n], e[n], d1[n], e1[n], e2[n];
    tred2(n, d2, e, Q.get());
    tred1(n, d1, e1, e2, a.get());
    // Q T Q' = A with T = tridiag(e, d2, e).
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            double s = 0.0;
            for (int k = 0; k < n; k++)
                for (int l = 0; l < n; l++) {
                    // Entry (k, l) of T: e[l] couples rows l-1 and l, as tred2 leaves it.
                    const double t = (k == l) ? d2[k] : (l == k + 1) ? e[l] : (k == l + 1) ? e[k] : 0.0;
                    s += Q.get()[i][k] * t * Q.get()[j][l];
                }
            EXPECT_NEAR(s, A.get()[i][j], 1e-14);
        }
    // tred1 gives the same form (up to the signs of e) and restores the
    // diagonal of its matrix.
    EXPECT_EQ(e1[0], 0.0);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(d1[i], d2[i], 1e-14);
        EXPECT_NEAR(fabs(e1[i]), fabs(e[i]), 1e-14);
        EXPECT_NEAR(e2[i], e1[i] * e1[i], 1e-14);
        EXPECT_EQ(a.get()[i][i], A.get()[i][i]);
    }
}

TEST(EigenSym, SmallCases)
{
    // One element.
    scratch_mat A1 = make_mat(1, 1, {-2.5});
    scratch_mat V1(alloc_mat(1, 1));
    double d1[1];
    // For n = 1 the ratio is d[0] / d[0] = 1 and Q is the 1 x 1 identity.
    EXPECT_EQ(eigenV2_TQLI(1, A1.get(), d1, V1.get()), 1.0);
    EXPECT_EQ(d1[0], -2.5);
    EXPECT_EQ(V1.get()[0][0], 1.0);

    // Diagonal: sorted descending with the matching unit vectors.
    scratch_mat D = make_mat(3, 3, {3, 0, 0, 0, -1, 0, 0, 0, 7});
    scratch_mat V(alloc_mat(3, 3));
    double d[3];
    // The ratio is |7 / -1| = 7. Only the magnitude of each vector entry is checked, because a
    // vector's sign is free.
    EXPECT_DOUBLE_EQ(eigenV2_TQLI(3, D.get(), d, V.get()), 7.0);
    const double want[3] = {7, 3, -1};
    const int col_of[3] = {2, 0, 1}; // unit vector index of each eigenvalue
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(d[k], want[k]);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(fabs(V.get()[i][k]), i == col_of[k] ? 1.0 : 0.0);
    }

    // [[2, 1], [1, 2]]: 3 then 1, vectors along (1, 1) and (1, -1); null V.
    scratch_mat B = make_mat(2, 2, {2, 1, 1, 2});
    // A null V makes the driver use its own scratch matrix.
    EXPECT_DOUBLE_EQ(eigenV2_TQLI(2, B.get(), d, nullptr), 3.0);
    EXPECT_DOUBLE_EQ(d[0], 3.0);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    eigenV2_TQLI(2, B.get(), d, V.get());
    EXPECT_NEAR(V.get()[0][0], V.get()[1][0], 1e-15);
    EXPECT_NEAR(V.get()[0][1], -V.get()[1][1], 1e-15);

    // A negative eigenvalue sorts last and enters the ratio.
    scratch_mat N = make_mat(2, 2, {4, 0, 0, -2});
    // 4 / -2 shows that the signed smallest value is the divisor.
    EXPECT_EQ(eigenV2_TQLI(2, N.get(), d, V.get()), 2.0);
    EXPECT_EQ(d[1], -2.0);
}

TEST(EigenSym, RankCountsNonZeroEigenvalues)
{
    struct Case {
        double diag[3];
        int rank;
        bool finite;
    } cases[] = {
        {{5, 0, 0}, 1, false},
        {{5, 0, -3}, 2, true},
        {{0, 0, 0}, 0, false},
        {{1, 2, 3}, 3, true},
    };
    for (const Case &c : cases) {
        scratch_mat A(alloc_mat(3, 3));
        for (int i = 0; i < 3; i++)
            A.get()[i][i] = c.diag[i];
        double d[3];
        int rank = -1;
        const double r = eigenVal_imTQL1(3, &rank, A.get(), d);
        EXPECT_EQ(rank, c.rank) << c.diag[0] << " " << c.diag[1] << " " << c.diag[2];
        EXPECT_EQ(std::isfinite(r), c.finite);
    }
}

TEST(EigenSym, NonSymmetricInputIsRefusedWithItsMessages)
{
    // An asymmetry of 1e-12 is enough to be refused. Each driver's expected output starts with a
    // line that is not printed by the driver's own code.
    scratch_mat A = make_mat(2, 2, {1, 2, 2 + 1e-12, 1});
    double d[2] = {9, 9};
    int rank = -7;
    const std::string abort = "\n non symetric matrix : ABORT !\n";
    struct Case {
        std::function<double()> call;
        std::string out;
    } cases[] = {
        {[&] { return eigenV2_TQLI(2, A.get(), d, nullptr); }, abort + " non symetric matrix \n\n\n"},
        {[&] { return eigenV2_TQLE(2, A.get(), d, nullptr); },
         " avant test_sym \n" + abort + " non symetric matrix\n"},
        {[&] { return eigenVal_TQL1(2, A.get(), d); }, abort + " non symetric matrix\n"},
        {[&] { return eigenVal_imTQL1(2, &rank, A.get(), d); }, abort + " non symetric matrix\n"},
    };
    for (const Case &c : cases) {
        double r = 1.0;
        EXPECT_EQ(captured([&] { r = c.call(); }), c.out);
        EXPECT_EQ(r, 0.0);
    }
    // The refusal comes before any write, so d and rank keep their sentinels.
    EXPECT_EQ(d[0], 9.0);
    EXPECT_EQ(rank, -7);
}

TEST(EigenSym, ExplicitDriverPrintsItsProgress)
{
    scratch_mat A = make_mat(2, 2, {2, 1, 1, 2});
    double d[2];
    EXPECT_EQ(captured([&] { eigenV2_TQLE(2, A.get(), d, nullptr); }),
              " avant test_sym \n avant tred2\n apres tred2\n");
}

TEST(EigenSym, NoConvergenceIsReported)
{
    // A NaN never passes the convergence test.
    double d[2] = {1.0, std::numeric_limits<double>::quiet_NaN()};
    double e[2] = {0.0, 1.0};
    int r = 1;
    EXPECT_EQ(captured([&] { r = imtql1(2, d, e); }), "no convergence imtql1 B0: 30 iter. \n");
    EXPECT_EQ(r, 0);
}

TEST(EigenSym, SortCarriesColumns)
{
    double d[3] = {1, 3, 2};
    scratch_mat V = make_mat(2, 3, {10, 30, 20, 11, 31, 21});
    tri(2, d, V.get(), 0, 2);
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 1);
    for (int k = 0; k < 3; k++) {
        // Each column's entries were built as 10 times its value, and plus 1 in the second row, so
        // they show that the columns moved with their values.
        EXPECT_EQ(V.get()[0][k], 10 * d[k]);
        EXPECT_EQ(V.get()[1][k], 10 * d[k] + 1);
    }
}

TEST(EigenSym, Pythag)
{
    EXPECT_EQ(pythag(3, 4), 5.0);
    EXPECT_EQ(pythag(0, -7), 7.0);
    EXPECT_EQ(pythag(-7, 0), 7.0);
    // Here a naive a*a + b*b would overflow, and on the next line it would underflow.
    EXPECT_DOUBLE_EQ(pythag(1e200, 1e200), 1e200 * sqrt(2.0));
    EXPECT_DOUBLE_EQ(pythag(1e-200, 1e-200), 1e-200 * sqrt(2.0));
}

} // namespace
