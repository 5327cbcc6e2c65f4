/*
 * Google Test cases for the solvers declared in inversion.h: Doolittle LU and LU_solve, the
 * inverse by bordering, triangular and Cholesky inverses, modified Gram-Schmidt with and without
 * the second pass, Householder tridiagonalisation and unit scaling of rows or columns. Each test
 * builds small matrices with make_mat or pseudo_random. Hand-worked 2 x 2 and 3 x 3 cases are
 * checked exactly, larger ones through residual bounds such as product_error, max_diff and
 * orthogonality_error. Printed diagnostics are compared through captured, which returns what the
 * wrapped call writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"

namespace {

// A diagonally dominant 5 x 5 matrix (not symmetric).
scratch_mat dominant5()
{
    // LU and inv_mat do not pivot, so these tests need leading pivots away from zero; the shift by
    // 6 on the diagonal serves that.
    scratch_mat A = pseudo_random(5, 5, 7u);
    for (int i = 0; i < 5; i++)
        A.get()[i][i] += 6.0;
    return A;
}

TEST(LUFactor, WorkedExampleAndProduct)
{
    scratch_mat A = make_mat(2, 2, {4, 3, 6, 3});
    scratch_mat L(alloc_mat(2, 2)), U(alloc_mat(2, 2));
    // For [[4, 3], [6, 3]] the multiplier is 6/4 = 1.5, U[1][1] = 3 - 1.5 * 3 = -1.5 and the
    // determinant is 4 * -1.5 = -6. Every step is exact in binary, hence EXPECT_EQ.
    EXPECT_EQ(LU(2, A.get(), L.get(), U.get()), -6.0);
    scratch_mat Le = make_mat(2, 2, {1, 0, 1.5, 1}), Ue = make_mat(2, 2, {4, 3, 0, -1.5});
    EXPECT_EQ(max_diff(2, 2, L.get(), Le.get()), 0.0);
    EXPECT_EQ(max_diff(2, 2, U.get(), Ue.get()), 0.0);

    // L U = A, and the determinant agrees with the bordering pivots: the last
    // pivot of inv_mat is det A / det A(n-1).
    scratch_mat B = dominant5();
    scratch_mat L5(alloc_mat(5, 5)), U5(alloc_mat(5, 5)), L4(alloc_mat(4, 4)), U4(alloc_mat(4, 4));
    scratch_mat Binv(alloc_mat(5, 5));
    const double det5 = LU(5, B.get(), L5.get(), U5.get());
    // Order 4 reads only the leading 4 x 4 block of B, so det4 is that block's determinant.
    const double det4 = LU(4, B.get(), L4.get(), U4.get());
    EXPECT_LT(product_error(5, 5, 5, L5.get(), U5.get(), B.get()), 1e-14);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(L5.get()[i][i], 1.0);
        for (int j = 0; j < i; j++)
            EXPECT_EQ(U5.get()[i][j], 0.0);
    }
    EXPECT_NEAR(inv_mat(5, B.get(), Binv.get()), det5 / det4, 1e-12);
}

TEST(LUFactor, ZeroFirstPivotGivesZeroFirstColumn)
{
    scratch_mat A = make_mat(3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 9});
    scratch_mat L(alloc_mat(3, 3)), U(alloc_mat(3, 3));
    // The zero first pivot makes every multiplier in column 0 zero, L[0][0] included, while later
    // diagonal elements stay 1.
    LU(3, A.get(), L.get(), U.get());
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(L.get()[i][0], 0.0) << i;
    EXPECT_EQ(L.get()[1][1], 1.0);
}

TEST(LUFactor, SolveWritesEveryUnknown)
{
    scratch_mat A = dominant5();
    const double x_true[5] = {1, -2, 3, 0.5, -0.25};
    // x starts at 99 so that any unknown LU_solve leaves unwritten fails the check.
    double b[5], x[5] = {99, 99, 99, 99, 99};
    for (int i = 0; i < 5; i++) {
        b[i] = 0.0;
        for (int j = 0; j < 5; j++)
            b[i] += A.get()[i][j] * x_true[j];
    }
    const double b0 = b[0];
    scratch_mat A0 = copy_of(5, 5, A.get());
    EXPECT_EQ(LU_solve(5, x, b, A.get()), 1);
    for (int i = 0; i < 5; i++)
        EXPECT_NEAR(x[i], x_true[i], 1e-14) << i;
    // LU_solve must leave b and A as they were before the call.
    EXPECT_EQ(b[0], b0);
    EXPECT_EQ(max_diff(5, 5, A.get(), A0.get()), 0.0);
}

TEST(Inverse, ByBordering)
{
    scratch_mat A = make_mat(2, 2, {4, 7, 2, 6}), Ainv(alloc_mat(2, 2));
    // For [[4, 7], [2, 6]] the first pivot is 4 and w = 7/4, so the last pivot is 6 - 2 * 1.75 =
    // 2.5 = det 10 / 4; the inverse is (1/10) [[6, -7], [-2, 4]].
    EXPECT_DOUBLE_EQ(inv_mat(2, A.get(), Ainv.get()), 2.5);
    scratch_mat E = make_mat(2, 2, {0.6, -0.7, -0.2, 0.4});
    EXPECT_LT(max_diff(2, 2, Ainv.get(), E.get()), 1e-15);

    // A zero first pivot stops at once, however invertible the matrix.
    scratch_mat P = make_mat(2, 2, {0, 1, 1, 0});
    EXPECT_EQ(inv_mat(2, P.get(), Ainv.get()), 0.0);

    scratch_mat B = dominant5(), Binv(alloc_mat(5, 5)), I(alloc_mat(5, 5));
    eye(5, 5, I.get());
    EXPECT_NE(inv_mat(5, B.get(), Binv.get()), 0.0);
    EXPECT_LT(product_error(5, 5, 5, B.get(), Binv.get(), I.get()), 1e-14);
    EXPECT_LT(product_error(5, 5, 5, Binv.get(), B.get(), I.get()), 1e-14);
}

TEST(Inverse, UpperTriangular)
{
    scratch_mat U = make_mat(2, 2, {2, 1, 0, 4}), Ui(alloc_mat(2, 2));
    // For [[2, 1], [0, 4]] the diagonal becomes 1/2 and 1/4, and the off-diagonal -(1/2 * 1) / 4 =
    // -0.125, all exact.
    EXPECT_EQ(inv_mat_triang(2, U.get(), Ui.get()), 1);
    scratch_mat E = make_mat(2, 2, {0.5, -0.125, 0, 0.25});
    EXPECT_EQ(max_diff(2, 2, Ui.get(), E.get()), 0.0);

    scratch_mat T = pseudo_random(6, 6, 3u), Ti(alloc_mat(6, 6)), I(alloc_mat(6, 6));
    for (int i = 0; i < 6; i++) {
        T.get()[i][i] += (i % 2) ? 2.0 : -2.0;
        // The strict lower triangle is cleared because inv_mat_triang requires it to be zero.
        for (int j = 0; j < i; j++)
            T.get()[i][j] = 0.0;
    }
    eye(6, 6, I.get());
    EXPECT_EQ(inv_mat_triang(6, T.get(), Ti.get()), 1);
    EXPECT_LT(product_error(6, 6, 6, T.get(), Ti.get(), I.get()), 1e-14);

    scratch_mat S = make_mat(3, 3, {1, 2, 3, 0, 0, 4, 0, 0, 5});
    int ok = -1;
    // S[1][1] is zero: row 0 passes j = 0, then stops at j = 1 with the message.
    EXPECT_EQ(captured([&] { ok = inv_mat_triang(3, S.get(), Ti.get()); }), " A is singular\n");
    EXPECT_EQ(ok, 0);
}

TEST(Inverse, SymmetricPositiveDefiniteByCholesky)
{
    // [[4, 2], [2, 3]] has determinant 8 and inverse (1/8) [[3, -2], [-2, 4]].
    scratch_mat A = make_mat(2, 2, {4, 2, 2, 3}), Ainv(alloc_mat(2, 2));
    int ok = -1;
    EXPECT_EQ(captured([&] { ok = inv_mat_Cholesky(2, A.get(), Ainv.get()); }),
              "Cholesky decomposition\n");
    EXPECT_EQ(ok, 1);
    scratch_mat E = make_mat(2, 2, {0.375, -0.25, -0.25, 0.5});
    EXPECT_LT(max_diff(2, 2, Ainv.get(), E.get()), 1e-15);

    // 1e-20 I of order 17: its determinant underflows to 0.0, yet every
    // pivot is positive and the inverse is 1e20 I.
    const int n = 17;
    scratch_mat T(alloc_mat(n, n)), Ti(alloc_mat(n, n));
    for (int i = 0; i < n; i++)
        T.get()[i][i] = 1e-20;
    // (1e-20)^17 = 1e-340 lies below the smallest subnormal double, so success here rests on
    // cholesky_complete, not on Cholesky's result.
    captured([&] { ok = inv_mat_Cholesky(n, T.get(), Ti.get()); });
    EXPECT_EQ(ok, 1);
    for (int i = 0; i < n; i++)
        EXPECT_NEAR(Ti.get()[i][i], 1e20, 1e5);
}

TEST(Inverse, CholeskyFailuresReportedWithZeroInverse)
{
    struct Case {
        scratch_mat A;
        const char *message;
    } cases[] = {
        {make_mat(2, 2, {4, 2, 1, 3}), "\n non symetric matrix : ABORT !\n"},
        {make_mat(2, 2, {1, 2, 2, 1}), "\n non positive definite matrix : ABORT !\n"},
        {make_mat(2, 2, {1, 1, 1, 1}), "\n non positive definite matrix : ABORT !\n"},
    };
    // [[1, 2], [2, 1]] gives pivots 1 then 1 - 4 = -3, and [[1, 1], [1, 1]] gives 1 then 0; [[4,
    // 2], [1, 3]] fails the symmetry test first. Ainv starts at 7, so a zero norm shows
    // inv_mat_Cholesky cleared it.
    for (Case &c : cases) {
        scratch_mat Ainv = make_mat(2, 2, {7, 7, 7, 7});
        int ok = -1;
        EXPECT_EQ(captured([&] { ok = inv_mat_Cholesky(2, c.A.get(), Ainv.get()); }),
                  std::string("Cholesky decomposition\n") + c.message);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(frobenius(2, 2, Ainv.get()), 0.0);
    }
}

TEST(GramSchmidt, FactorsAndReorthogonalises)
{
    // A random 5 x 3: Q R = A, Q'Q = I, R upper triangular.
    scratch_mat A = pseudo_random(5, 3, 11u), A0 = copy_of(5, 3, A.get());
    scratch_mat Q(alloc_mat(5, 3)), R(alloc_mat(3, 3));
    // A is overwritten, hence the product is compared with the copy A0.
    QR_Graham_schmidt_modified(5, 3, A.get(), Q.get(), R.get());
    EXPECT_LT(qr_error(5, 3, 3, Q.get(), R.get(), A0.get()), 1e-15);
    // The strict lower triangle of R is never written, so it keeps alloc_mat's zeros exactly.
    EXPECT_EQ(R.get()[1][0] + R.get()[2][0] + R.get()[2][1], 0.0);

    // The 6 x 6 Hilbert matrix (condition about 1.5e7): one pass loses
    // orthogonality, the second pass restores it; both reproduce H.
    const int n = 6;
    scratch_mat H(alloc_mat(n, n)), W(alloc_mat(n, n));
    Hilbert_mat(n, H.get());
    scratch_mat Q1(alloc_mat(n, n)), R1(alloc_mat(n, n)), Q2(alloc_mat(n, n)), R2(alloc_mat(n, n));
    // W is reloaded from H before each call because both factorisations overwrite their input.
    equal_mat(n, n, H.get(), W.get());
    QR_Graham_schmidt_modified(n, n, W.get(), Q1.get(), R1.get());
    equal_mat(n, n, H.get(), W.get());
    QR_Graham_schmidt_re_ortho(n, n, W.get(), Q2.get(), R2.get());
    const double e1 = orthogonality_error(n, n, Q1.get());
    const double e2 = orthogonality_error(n, n, Q2.get());
    EXPECT_GT(e1, 1e-12);
    EXPECT_LT(e2, 1e-15);
    EXPECT_LT(e2, e1 / 1000.0);
    EXPECT_LT(product_error(n, n, n, Q1.get(), R1.get(), H.get()), 1e-16);
    EXPECT_LT(product_error(n, n, n, Q2.get(), R2.get(), H.get()), 1e-15);
    EXPECT_LT(max_diff(n, n, R1.get(), R2.get()), 1e-12);
}

TEST(Tridiagonal, HouseholderKeepsTheSpectrum)
{
    const int n = 5;
    scratch_mat A = make_mat(n, n, {4, -2, 1, 0.5, 3,   -2, 6, 0, -1, 2,  1, 0, -3, 2, 1,
                                    0.5, -1, 2, 5, -4,  3, 2, 1, -4, 1});
    scratch_mat T = copy_of(n, n, A.get());
    // The similarities must leave exact zeros beyond the first off-diagonal and keep symmetry to
    // 1e-15.
    EXPECT_EQ(tridiag_Householder(n, T.get()), 1);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            if (std::abs(i - j) > 1) {
                EXPECT_EQ(T.get()[i][j], 0.0) << i << "," << j;
            }
            EXPECT_NEAR(T.get()[i][j], T.get()[j][i], 1e-15);
        }
    scratch_vect d0(alloc_vect(n)), d1(alloc_vect(n));
    T.get()[0][1] = T.get()[1][0]; // bitwise symmetric for the eigen solver
    T.get()[1][2] = T.get()[2][1];
    T.get()[2][3] = T.get()[3][2];
    T.get()[3][4] = T.get()[4][3];
    captured([&] {
        // A similarity keeps the eigenvalues, so A and T must give the same spectrum; captured
        // keeps the solver's printing out of the test output.
        eigenV2_TQLI(n, A.get(), d0.get(), nullptr);
        eigenV2_TQLI(n, T.get(), d1.get(), nullptr);
    });
    for (int i = 0; i < n; i++)
        EXPECT_NEAR(d0.get()[i], d1.get()[i], 1e-13) << i;

    // 3 x 3: only A[0][2], A[0][1] (and mirrors) and the lower 2 x 2 change.
    scratch_mat S = make_mat(3, 3, {2, 3, 4, 3, 5, 6, 4, 6, 7});
    EXPECT_EQ(tridiag_Householder(3, S.get()), 1);
    EXPECT_EQ(S.get()[0][0], 2.0);
    EXPECT_EQ(S.get()[0][2], 0.0);
    EXPECT_EQ(S.get()[2][0], 0.0);
    EXPECT_EQ(S.get()[0][1], -5.0); // -sign(3) sqrt(3^2 + 4^2)
    EXPECT_EQ(S.get()[1][0], -5.0);
    // The trace 2 + 5 + 7 = 14 survives the similarity.
    EXPECT_NEAR(trace(3, S.get()), 14.0, 1e-14);

    // 2 x 2 unchanged; non-symmetric refused and untouched.
    scratch_mat B = make_mat(2, 2, {1, 2, 2, 3}), B0 = copy_of(2, 2, B.get());
    EXPECT_EQ(tridiag_Householder(2, B.get()), 1);
    // A 2 x 2 has nothing below its subdiagonal, so it comes back bit for bit.
    EXPECT_EQ(max_diff(2, 2, B.get(), B0.get()), 0.0);
    scratch_mat N = make_mat(3, 3, {1, 2, 3, 2, 1, 2, 4, 2, 1}), N0 = copy_of(3, 3, N.get());
    int ok = -1;
    EXPECT_EQ(captured([&] { ok = tridiag_Householder(3, N.get()); }),
              "\n non symetric matrix : ABORT !\n");
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(max_diff(3, 3, N.get(), N0.get()), 0.0);
}

TEST(UnitScaling, RowsAndColumns)
{
    scratch_mat A = make_mat(2, 3, {3, 0, 4, 0, 0, 0});
    scratch_vect norms(alloc_vect(3));
    // Row (3, 0, 4) has norm 5 and becomes (0.6, 0, 0.8); the zero row stays zero with norm 0.
    orthogon_mat_by_line(2, 3, A.get(), norms.get());
    scratch_mat E = make_mat(2, 3, {0.6, 0, 0.8, 0, 0, 0});
    EXPECT_EQ(max_diff(2, 3, A.get(), E.get()), 0.0);
    EXPECT_EQ(norms.get()[0], 5.0);
    EXPECT_EQ(norms.get()[1], 0.0);

    scratch_mat B = make_mat(2, 3, {3, 0, 1e-19, 4, 0, 0});
    // Column 0 (3, 4) scales to (0.6, 0.8). Column 2 holds only 1e-19, under the 1e-18 threshold,
    // so it becomes zero though norms[2] keeps 1e-19.
    orthogon_mat_by_col(2, 3, B.get(), norms.get());
    scratch_mat F = make_mat(2, 3, {0.6, 0, 0, 0.8, 0, 0});
    EXPECT_EQ(max_diff(2, 3, B.get(), F.get()), 0.0);
    EXPECT_EQ(norms.get()[0], 5.0);
    EXPECT_EQ(norms.get()[2], 1e-19);
    EXPECT_EQ(DotProd_by_col(0, 1, E.get(), F.get(), 2), 0.0);
    // Column 1 of F is zero, giving the 0.0 above; E's column 0 (0.6, 0) against F's column 0
    // (0.6, 0.8) gives 0.36.
    EXPECT_NEAR(DotProd_by_col(0, 0, E.get(), F.get(), 2), 0.36, 1e-16);
}

} // namespace
