/*
 * Tests the least-squares solvers and factorisations on small matrices with hand-derived answers.
 * Each test builds its matrices with make_mat or alloc_mat, held in scratch_mat. It runs the
 * routine inside captured, whose returned string is compared with the expected printed report,
 * then checks solutions, rebuilt products and return values. Several solvers overwrite A and the
 * right-hand side, so inputs are rebuilt before each call and results are checked against
 * untouched copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"

namespace {

// The demonstration system: a non-symmetric 4 x 4 matrix, b = (1, 2, 3, 4),
// and its exact solution.
const double VENDLE_A[16] = {0.18, 0.60, 0.57, 0.96, 0.41, 0.24, 0.99, 0.58,
                             0.14, 0.30, 0.97, 0.66, 0.51, 0.13, 0.19, 0.85};
// Every solver must match these within 1e-11, and A x must reproduce b within 1e-12.
const double VENDLE_X[4] = {-4.052050229573974, -12.605611395906909, 1.660911626708843,
                            8.69376692879523};

// A and b are refilled before each use: QR_Golub_solve and QR_Demidovich_Solve_in_line overwrite
// both in place, and Eigen_Solve writes standard errors over the first entries of b.
void load_vendle(mat A, double *b)
{
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++)
            A[i][j] = VENDLE_A[4 * i + j];
        b[i] = i + 1.0;
    }
}

TEST(LeastSquares, VendleSystemSolvedByEveryMethod)
{
    // One signature for solvers with different return types; the QR wrappers check their status
    // inside the lambda.
    typedef std::function<void(mat, double *, double *)> Solver;
    struct Case {
        const char *name;
        Solver solve;
    } cases[] = {
        {"Eigen_Solve", [](mat A, double *b, double *x) { Eigen_Solve(4, 4, x, b, A); }},
        {"SVD4_Solve", [](mat A, double *b, double *x) { SVD4_Solve(4, 4, x, b, A); }},
        {"QR_Golub_solve",
         [](mat A, double *b, double *x) { EXPECT_EQ(QR_Golub_solve(4, 4, x, b, A), 1); }},
        {"QR_Demidovich_Solve_in_line",
         [](mat A, double *b, double *x) { EXPECT_EQ(QR_Demidovich_Solve_in_line(4, 4, x, b, A), 1.0); }},
    };
    scratch_mat A(alloc_mat(4, 4));
    for (const Case &c : cases) {
        double b[4], x[4] = {0, 0, 0, 0};
        load_vendle(A.get(), b);
        captured([&] { c.solve(A.get(), b, x); });
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(x[i], VENDLE_X[i], 1e-11) << c.name << " x" << i;
            // A x is summed from VENDLE_A, not A, because the solver may have overwritten A.
            double ax = 0.0;
            for (int j = 0; j < 4; j++)
                ax += VENDLE_A[4 * i + j] * x[j];
            EXPECT_NEAR(ax, i + 1.0, 1e-12) << c.name << " row " << i;
        }
    }
    // The matrix is not symmetric: Cholesky refuses it, L untouched.
    double b[4];
    load_vendle(A.get(), b);
    // L[0][0] starts at 7, so seeing it unchanged shows Cholesky returned before copying A into L.
    scratch_mat L = make_mat(4, 4, {7});
    double det = 1.0;
    // The header line comes first, then test_mat_symetric prints the refusal; det starts at 1 so
    // the 0.0 return is visible.
    EXPECT_EQ(captured([&] { det = Cholesky(4, A.get(), L.get()); }),
              "Cholesky decomposition\n\n non symetric matrix : ABORT !\n");
    EXPECT_EQ(det, 0.0);
    EXPECT_EQ(L.get()[0][0], 7.0);
}

TEST(LeastSquares, SymmetricPositiveDefiniteSystems)
{
    // A = M'M + I with a known x; Cholesky, Eigen_Solve_square.
    const int n = 3;
    scratch_mat A = make_mat(n, n, {6, 2, -1, 2, 5, 1, -1, 1, 3});
    const double x_true[n] = {1.5, -2.0, 0.25};
    double b[n];
    for (int i = 0; i < n; i++) {
        b[i] = 0.0;
        for (int j = 0; j < n; j++)
            b[i] += A.get()[i][j] * x_true[j];
    }
    scratch_mat L(alloc_mat(n, n));
    // x and y start at 99 so an unwritten entry fails; bb is a copy because Cholesky_solve
    // overwrites its right-hand side, while b must stay intact for Eigen_Solve_square.
    double det = 0.0, x[n] = {99, 99, 99}, bb[n] = {b[0], b[1], b[2]};
    // Cholesky returns the squared product of L's diagonal, which equals det A.
    captured([&] { det = Cholesky(n, A.get(), L.get()); });
    // det = 6 (5*3 - 1) - 2 (2*3 + 1) - (2 + 5) = 84 - 14 - 7.
    EXPECT_NEAR(det, 63.0, 1e-12);
    // L L' = A, upper triangle zero.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            // s is entry (i, j) of L L'.
            double s = 0.0;
            for (int k = 0; k < n; k++)
                s += L.get()[i][k] * L.get()[j][k];
            EXPECT_NEAR(s, A.get()[i][j], 1e-14);
            if (j > i) {
                EXPECT_EQ(L.get()[i][j], 0.0);
            }
        }
    EXPECT_EQ(Cholesky_solve(n, x, bb, L.get()), 1);
    double y[n] = {99, 99, 99};
    const double ratio = Eigen_Solve_square(n, y, b, A.get());
    EXPECT_GT(ratio, 1.0);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(x[i], x_true[i], 1e-14);
        EXPECT_NEAR(y[i], x_true[i], 1e-14);
    }

    // By hand: L00 = 2, L10 = 2 / 2 = 1, L11 = sqrt(3 - 1) = sqrt 2, so the return is (2 sqrt 2)^2
    // = 8 = 4*3 - 2*2.
    scratch_mat B = make_mat(2, 2, {4, 2, 2, 3});
    scratch_mat L2(alloc_mat(2, 2));
    captured([&] { det = Cholesky(2, B.get(), L2.get()); });
    EXPECT_DOUBLE_EQ(det, 8.0);
    EXPECT_EQ(L2.get()[0][0], 2.0);
    EXPECT_EQ(L2.get()[1][0], 1.0);
    EXPECT_EQ(L2.get()[1][1], sqrt(2.0));
}

TEST(LeastSquares, CholeskyRefusesNonPositivePivots)
{
    // Symmetric but indefinite, negative definite, singular.
    struct Case {
        int n;
        scratch_mat A;
    } cases[] = {
        {2, make_mat(2, 2, {1, 2, 2, 1})},
        {1, make_mat(1, 1, {-4})},
        {2, make_mat(2, 2, {1, 1, 1, 1})},
    };
    // Pivots by hand: [[1,2],[2,1]] gives 1 - 4 = -3 on row 1, [-4] fails at once, and
    // [[1,1],[1,1]] gives exactly 0, refused because the test is !(pivot > 0).
    for (Case &c : cases) {
        scratch_mat L(alloc_mat(c.n, c.n));
        double det = 1.0;
        EXPECT_EQ(captured([&] { det = Cholesky(c.n, c.A.get(), L.get()); }),
                  "Cholesky decomposition\n\n non positive definite matrix : ABORT !\n");
        EXPECT_EQ(det, 0.0);
    }
}

// Design matrix [x, 1] of the points xs.
scratch_mat line_design(int n, const double *xs)
{
    // Column 0 multiplies the slope and column 1 the intercept, so x[0] is the slope and x[1] the
    // intercept.
    scratch_mat A(alloc_mat(n, 2));
    for (int i = 0; i < n; i++) {
        A.get()[i][0] = xs[i];
        A.get()[i][1] = 1.0;
    }
    return A;
}

TEST(LeastSquares, StraightLineBySeveralSolvers)
{
    const int n = 5;
    const double xs[n] = {-1, 0, 1.5, 2, 4};
    typedef std::function<void(mat, double *, double *)> Solver;
    const Solver solvers[] = {
        [](mat A, double *b, double *x) { Eigen_Solve(n, 2, x, b, A); },
        [](mat A, double *b, double *x) { SVD4_Solve(n, 2, x, b, A); },
        [](mat A, double *b, double *x) { QR_Golub_solve(n, 2, x, b, A); },
    };
    for (const Solver &solve : solvers) {
        // Exact line: slope 2, intercept 1.
        scratch_mat A = line_design(n, xs);
        double y[n], x[2];
        for (int i = 0; i < n; i++)
            y[i] = 2.0 * xs[i] + 1.0;
        captured([&] { solve(A.get(), y, x); });
        EXPECT_NEAR(x[0], 2.0, 1e-13);
        EXPECT_NEAR(x[1], 1.0, 1e-13);
        // Scattered points: the residual is orthogonal to both columns.
        scratch_mat B = line_design(n, xs);
        const double ys[n] = {0.3, 1.1, 3.9, 4.2, 9.5};
        double z[n];
        for (int i = 0; i < n; i++)
            z[i] = ys[i];
        captured([&] { solve(B.get(), z, x); });
        // r0 and r1 are the residual dotted with columns 0 and 1; the normal equations A'r = 0
        // make both vanish.
        double r0 = 0.0, r1 = 0.0;
        for (int i = 0; i < n; i++) {
            const double r = ys[i] - (x[0] * xs[i] + x[1]);
            r0 += r * xs[i];
            r1 += r;
        }
        EXPECT_NEAR(r0, 0.0, 1e-12);
        EXPECT_NEAR(r1, 0.0, 1e-12);
    }
}

TEST(LeastSquares, EigenSolveResidualAndStandardErrors)
{
    const int n = 4;
    const double xs[n] = {0, 1, 2, 3};
    scratch_mat A = line_design(n, xs);
    double y[n] = {1, 3, 5, 7}, x[2];
    // An exact fit gives ssr = 0, so sigma and the standard errors written over y[0] and y[1] are
    // 0.
    EXPECT_EQ(captured([&] { Eigen_Solve(n, 2, x, y, A.get()); }),
              "Residual error on regression : 0.000000\n");
    EXPECT_NEAR(y[0], 0.0, 1e-12);
    EXPECT_NEAR(y[1], 0.0, 1e-12);
    // Unknowns beyond the first m keep their values in b.
    EXPECT_EQ(y[2], 5.0);

    // (0,0), (1,1), (2,3): sigma = sqrt(1/6); errors sigma sqrt((A'A)^-1 ii)
    // with A'A = [[5,3],[3,3]], inverse [[1/2,-1/2],[-1/2,5/6]].
    const double x3[3] = {0, 1, 2};
    scratch_mat B = line_design(3, x3);
    double z[3] = {0, 1, 3};
    double c = 0.0;
    // By hand: slope 1.5, intercept -1/6, residuals 1/6, -1/3, 1/6, ssr = 1/6, sigma = sqrt(ssr /
    // (3 - 2)) = 0.408248.
    EXPECT_EQ(captured([&] { c = Eigen_Solve(3, 2, x, z, B.get()); }),
              "Residual error on regression : 0.408248\n");
    const double sigma = sqrt(1.0 / 6.0);
    EXPECT_NEAR(x[0], 1.5, 1e-14);
    EXPECT_NEAR(x[1], -1.0 / 6.0, 1e-14);
    EXPECT_NEAR(z[0], sigma * sqrt(0.5), 1e-14);
    EXPECT_NEAR(z[1], sigma * sqrt(5.0 / 6.0), 1e-14);
    // Condition number of A: sqrt of the eigenvalue ratio of A'A, (4 +- sqrt 10).
    EXPECT_NEAR(c, sqrt((4.0 + sqrt(10.0)) / (4.0 - sqrt(10.0))), 1e-12);
}

TEST(LeastSquares, SingularValuesPairWithRepeatedValues)
{
    // A rotation: both singular values 1; the solution is A' b.
    scratch_mat R = make_mat(2, 2, {0.6, -0.8, 0.8, 0.6});
    // For a rotation the inverse is the transpose, so x = A'b = (0.6, -0.8), the first row of A.
    double b[2] = {1, 0}, x[2];
    double cond = 0.0;
    EXPECT_EQ(captured([&] { cond = SVD4_Solve(2, 2, x, b, R.get()); }),
              " Rank of A: 2\n singular values: \n 1.00000e+00  1.00000e+00 \n");
    EXPECT_NEAR(x[0], 0.6, 1e-15);
    EXPECT_NEAR(x[1], -0.8, 1e-15);
    EXPECT_NEAR(cond, 1.0, 1e-15);
    EXPECT_EQ(R.get()[0][1], -0.8); // A is read only

    // Three equations, two unknowns, equal singular values.
    scratch_mat E = make_mat(3, 2, {0, 2, 2, 0, 0, 0});
    // A'A = 4 I, so both singular values are 2; x = (2*6, 2*4) / 4 = (3, 2).
    double c[3] = {4, 6, 5}, y[2];
    captured([&] { SVD4_Solve(3, 2, y, c, E.get()); });
    EXPECT_NEAR(y[0], 3.0, 1e-15);
    EXPECT_NEAR(y[1], 2.0, 1e-15);
}

TEST(LeastSquares, DecompositionReconstructsTheMatrix)
{
    const int n = 4, m = 3;
    scratch_mat A = make_mat(n, m, {1, 2, 0, -1, 1, 3, 2, 0, 1, 0.5, -2, 1});
    scratch_mat U(alloc_mat(n, n)), V(alloc_mat(m, m));
    // s holds n entries because SVD4 first runs SVD_SQR on A A', which writes n values.
    double s[n];
    double cond = 0.0;
    EXPECT_EQ(captured([&] { cond = SVD4(n, m, A.get(), U.get(), V.get(), s); }), " Rank of A: 3\n");
    EXPECT_NEAR(cond, s[0] / s[m - 1], 1e-15);
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < m; j++) {
            // usv rebuilds A[i][j] as the sum of U[i][k] s[k] V[j][k]; utu checks all n columns of
            // U, including the one beyond m, are orthonormal.
            double usv = 0.0;
            for (int k = 0; k < m; k++)
                usv += U.get()[i][k] * s[k] * V.get()[j][k];
            EXPECT_NEAR(usv, A.get()[i][j], 1e-13);
        }
        for (int j = 0; j < n; j++) {
            double utu = 0.0;
            for (int k = 0; k < n; k++)
                utu += U.get()[k][i] * U.get()[k][j];
            EXPECT_NEAR(utu, i == j ? 1.0 : 0.0, 1e-13);
        }
    }
}

TEST(LeastSquares, RankDeficientSystems)
{
    // A zero column: that singular value falls out of the rank but is still
    // inverted, so the solution is not finite.
    scratch_mat Z = make_mat(3, 2, {1, 0, 2, 0, 3, 0});
    double b[3] = {1, 2, 3}, x[2];
    // A'A = diag(14, 0), so s = (sqrt 14, 0); only the 15-character rank line is compared.
    EXPECT_EQ(captured([&] { SVD4_Solve(3, 2, x, b, Z.get()); }).substr(0, 15), " Rank of A: 1\n ");
    EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));

    // All zero: rank 0 and a zero figure, nothing read below index 0.
    scratch_mat O(alloc_mat(2, 2));
    double cond = 1.0;
    captured([&] { cond = SVD4_Solve(2, 2, x, b, O.get()); });
    EXPECT_EQ(cond, 0.0);
    // rank starts at -1 so the write of 0 is visible.
    int rank = -1;
    EXPECT_EQ(captured([&] { cond = QR_Demidovich_in_line(2, 2, &rank, O.get()); }),
              " diagonal A.At: \n 0.00000e+00  0.00000e+00 \n"
              " Rank of matrix : 0 with  TOLERANCE > 1.0E-07  \n"
              " Pseudo condition number: 0.0000E+00 \n");
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(cond, 0.0);
}

TEST(LeastSquares, RowOrthogonalisationReport)
{
    // Two equal rows: the second orthogonalises to zero, the rank is n - 1.
    scratch_mat A = make_mat(3, 2, {1, 0, 1, 0, 0, 2});
    // By hand: row 1 minus row 0 becomes zero, row 2 is already orthogonal, and the zero row
    // removes nothing through the guard; norms 1, 0, 4 sort to 4, 1, 0, so the rank is 2.
    int rank = 0;
    double cond = 0.0;
    EXPECT_EQ(captured([&] { cond = QR_Demidovich_in_line(3, 2, &rank, A.get()); }),
              " diagonal A.At: \n 4.00000e+00  1.00000e+00  0.00000e+00 \n"
              " Rank of matrix : 2 with  TOLERANCE > 1.0E-07  \n"
              " Pseudo condition number: 4.0000E+00 \n");
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(cond, 4.0); // sqrt(4 / 1) times 2 columns

    // One equation, two unknowns: the minimum-norm solution of x + y = 2.
    scratch_mat B = make_mat(1, 2, {1, 1});
    double b[1] = {2}, x[2];
    // One row needs no orthogonalisation: b[0] = 2 / |(1,1)|^2 = 1, then x = A'b = (1, 1).
    QR_Demidovich_Solve_in_line(1, 2, x, b, B.get());
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 1.0);
}

TEST(LeastSquares, MoreUnknownsThanEquationsAreRefused)
{
    // With 2 equations, m = 3 exceeds n and m = 0 or -1 is below 1, so lsq_dims_ok refuses every
    // case.
    scratch_mat A = make_mat(2, 3, {1, 2, 3, 4, 5, 6});
    scratch_mat U(alloc_mat(2, 2)), V(alloc_mat(3, 3));
    double b[3] = {1, 2, 3}, x[3] = {7, 7, 7}, s[3];
    struct Case {
        int m;
        std::function<double(int)> call;
        const char *who;
    } cases[] = {
        {3, [&](int m) { return double(QR_Golub_solve(2, m, x, b, A.get())); }, "QR_Golub_solve"},
        {0, [&](int m) { return double(QR_Golub_solve(2, m, x, b, A.get())); }, "QR_Golub_solve"},
        {3, [&](int m) { return Eigen_Solve(2, m, x, b, A.get()); }, "Eigen_Solve"},
        {-1, [&](int m) { return Eigen_Solve(2, m, x, b, A.get()); }, "Eigen_Solve"},
        {3, [&](int m) { return SVD4_Solve(2, m, x, b, A.get()); }, "SVD4_Solve"},
        {3, [&](int m) { return SVD4(2, m, A.get(), U.get(), V.get(), s); }, "SVD4"},
    };
    for (const Case &c : cases) {
        // r starts at 1.0 so each 0 return is visible.
        double r = 1.0;
        EXPECT_EQ(captured([&] { r = c.call(c.m); }),
                  std::string(c.who) + ": cannot solve for " + std::to_string(c.m) +
                      " unknowns with 2 equations\n");
        EXPECT_EQ(r, 0.0);
    }
    EXPECT_EQ(x[0], 7.0);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(A.get()[1][2], 6.0);
}

TEST(LeastSquares, SelectionSorts)
{
    double a[3] = {3, 2, 1}, b[3] = {1, 3, 2};
    // QLN_sort_by_max yields descending order from either input order; QLN_sort_by_min sorts
    // ascending and prints each value and a rule.
    QLN_sort_by_max(3, a);
    QLN_sort_by_max(3, b);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(a[i], 3.0 - i);
        EXPECT_EQ(b[i], 3.0 - i);
    }
    double c[3] = {2.5, -1, 0};
    EXPECT_EQ(captured([&] { QLN_sort_by_min(3, c); }),
              " -1.000000 \n 0.000000 \n 2.500000 \n----------------------------\n");
}

} // namespace
