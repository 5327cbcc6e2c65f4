#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"
#include "printed_digits.h"
#include "text_lines.h"

namespace {

// A = [[1, 0], [1, 0], [0, 1/s], [0, 1/s]]: A'A = diag(2, 2/s^2), so the
// condition number of A is s exactly, that of A'A s^2. b puts the solution
// at (1, 3) with the residuals (0.3, -0.3, 0.4, -0.4): sigma = 0.5 with
// n - 2 = 2 degrees of freedom, the errors sigma / sqrt(2) and
// s sigma / sqrt(2). The rule: s^2 DBL_EPSILON at most 1e-6, s at most
// 67108.9; 2^16 passes it, 67502 does not.
TEST(FitRules, NormalEquationsHoldTheDigitsPrintedOrAreRefused)
{
    const struct {
        double s;
        bool holds;
        const char *out;
    } cases[] = {
        {1, true, "Residual error on regression : 0.500000\n"},
        {65536, true, "Residual error on regression : 0.500000\n"},
        {67502, false,
         "Eigen_Solve: the normal equations are too badly conditioned for the digits printed "
         "(condition number 4.6e+09, above 4.5e+09): fit refused\n"},
        {1073741824, false,
         "Eigen_Solve: the normal equations are too badly conditioned for the digits printed "
         "(condition number 1.2e+18, above 4.5e+09): fit refused\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        scratch_mat A = make_mat(4, 2, {1, 0, 1, 0, 0, 1 / c.s, 0, 1 / c.s});
        double b[4] = {1.3, 0.7, 3 / c.s + 0.4, 3 / c.s - 0.4}, x[2];
        scratch_mat cov(alloc_mat(2, 2));
        double cond = 0;
        EXPECT_EQ(captured([&] { cond = Eigen_Solve(4, 2, x, b, A.get(), cov.get()); }), c.out);
        EXPECT_NEAR(cond, c.s, 1e-12 * c.s);
        EXPECT_EQ(normal_equations_hold(cond), c.holds);
        if (c.holds) {
            EXPECT_NEAR(x[0], 1.0, 1e-12);
            EXPECT_NEAR(x[1], 3.0, 1e-10);
            EXPECT_NEAR(b[0], 0.5 / sqrt(2.0), 1e-12);
            EXPECT_NEAR(b[1], c.s * 0.5 / sqrt(2.0), 1e-10 * c.s);
            EXPECT_NEAR(cov.get()[1][1], c.s * c.s * 0.125, 1e-10 * c.s * c.s);
        } else {
            // No error, not even one of 0, for a refused fit.
            EXPECT_TRUE(std::isnan(b[0]) && std::isnan(b[1]));
            EXPECT_TRUE(std::isnan(cov.get()[0][0]) && std::isnan(cov.get()[1][1]));
        }
    }
    // Conditions that say no solution came out are refused too.
    for (double cond : {0.0, 0.5, double(NAN), double(INFINITY)}) {
        EXPECT_FALSE(normal_equations_hold(cond)) << cond;
        EXPECT_EQ(captured([&] { say_normal_equations_fail("f", cond); }),
                  "f: the normal equations are singular: fit refused\n");
    }
}

// Forty abscissae 0.001 apart from 2000 on and one at 2100, the ordinates
// on the parabola y = 0.5 + 1e-3 v + 1e-5 v^2, v = x - 2100. In u the
// normal matrix of the parabola has a condition number of 6.5e7, within
// the rule: both fits through normal equations give back the parabola. That
// of the cubic and of the quartic is beyond what doubles resolve: both
// refuse them, saying why, and print no coefficient.
TEST(FitRules, PolynomialFitsRefuseWhatTheirNormalEquationsCannotGive)
{
    std::vector<double> x, y;
    for (int i = 0; i <= 40; i++) {
        x.push_back(i < 40 ? 2000 + i / 1000.0 : 2100.0);
        const double v = x.back() - 2100;
        y.push_back(0.5 + 1e-3 * v + 1e-5 * v * v);
    }
    const struct {
        int (*fit)(int, int, vecteur, vecteur);
        const char *who;
    } fits[] = {{smoothing_poly, "Eigen_Solve"}, {smoothing_poly1, "smoothing_poly1"}};
    for (const auto &f : fits) {
        SCOPED_TRACE(f.who);
        std::vector<double> z = y;
        int r = 0;
        std::string out = captured([&] { r = f.fit(3, 41, x.data(), z.data()); });
        ASSERT_EQ(r, 1) << out;
        for (int i = 0; i <= 40; i++)
            EXPECT_NEAR(z[i], y[i], 1e-6 * std::fabs(y[i])) << i;
        for (int m : {4, 5}) {
            z = y;
            out = captured([&] { r = f.fit(m, 41, x.data(), z.data()); });
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(contains(out, std::string(f.who)
                                          + ": the normal equations are too badly conditioned "
                                            "for the digits printed (condition number "))
                << out;
            EXPECT_FALSE(contains(out, "oefficients:")) << out;
        }
    }
}

// No degree of freedom is left for the residual error (n - 2 of them) when
// there are no more points than coefficients, or two points: it and the
// errors are said to be undefined, and stored as not a number; the fit
// itself, through the points, is still given.
TEST(FitRules, NoDegreeOfFreedomLeavesTheErrorsUndefined)
{
    // Eigen_Solve: the line through (0, 1) and (2, 5); the mean of two values.
    scratch_mat L = make_mat(2, 2, {0, 1, 2, 1});
    double b[2] = {1, 5}, x[2];
    EXPECT_EQ(captured([&] { Eigen_Solve(2, 2, x, b, L.get()); }),
              "Eigen_Solve: 2 equations for 2 unknowns leave no degree of freedom: the residual "
              "error and the standard errors are undefined\n");
    EXPECT_NEAR(x[0], 2.0, 1e-14);
    EXPECT_NEAR(x[1], 1.0, 1e-14);
    EXPECT_TRUE(std::isnan(b[0]) && std::isnan(b[1]));
    scratch_mat O = make_mat(2, 1, {1, 1});
    double c[2] = {1, 5};
    EXPECT_EQ(captured([&] { Eigen_Solve(2, 1, x, c, O.get()); }),
              "Eigen_Solve: 2 equations for 1 unknowns leave no degree of freedom: the residual "
              "error and the standard errors are undefined\n");
    EXPECT_NEAR(x[0], 3.0, 1e-14);

    // linear_reg through two points.
    double lx[2] = {0, 2}, ly[2] = {1, 5}, A, B, eA = 0, eB = 0;
    EXPECT_EQ(captured([&] { linear_reg(2, lx, ly, &A, &B, &eA, &eB); }),
              "linear_reg: 2 equations for 2 unknowns leave no degree of freedom: the residual "
              "error and the standard errors are undefined\n");
    EXPECT_NEAR(A, 2.0, 1e-14);
    EXPECT_NEAR(B, 1.0, 1e-14);
    EXPECT_TRUE(std::isnan(eA) && std::isnan(eB));

    // smoothing_poly: the parabola 1 + x + x^2 through three points.
    double px[3] = {0, 1, 3}, py[3] = {1, 3, 13};
    int r = 0;
    const std::string out = captured([&] { r = smoothing_poly(3, 3, px, py); });
    EXPECT_EQ(r, 1);
    for (int j = 0; j < 3; j++) {
        const auto w = words_of(line_after(out, "Polynomial coefficients:", j + 1));
        ASSERT_EQ(w.size(), 4u) << out;
        EXPECT_NEAR(std::stod(w[1]), 1.0, 1e-5) << out;
        EXPECT_EQ(w[2] + " " + w[3], "+/- undefined");
    }
    EXPECT_FALSE(contains(out, "Residual error")) << out;
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(py[i], 1 + px[i] + px[i] * px[i], 1e-12);
}

// Equal abscissae leave the normal equations of a line singular.
TEST(FitRules, LineThroughEqualAbscissaeIsRefused)
{
    double x[3] = {5, 5, 5}, y[3] = {1, 2, 3}, A, B, eA = 0, eB = 0;
    EXPECT_EQ(captured([&] { linear_reg(3, x, y, &A, &B, &eA, &eB); }),
              "linear_reg: the normal equations are singular: fit refused\n");
    EXPECT_TRUE(std::isnan(eA) && std::isnan(eB));
}

// A covariance spoilt by rounding gives no error at all, never one of 0:
// with t = 1 the first variance of this indefinite matrix is
// 1 - 4 t + t^2 = -2.
TEST(FitRules, NegativeVarianceGivesNoError)
{
    scaled_abscissa s;
    s.centre = 1.0; // t = centre / spread = 1
    double rows[2][2] = {{1, 2}, {2, 1}};
    double *cov[2] = {rows[0], rows[1]};
    double err[2] = {-1, -1};
    EXPECT_EQ(errors_in_x(2, s, cov, err), 0);
    EXPECT_NE(err[0], 0.0);
    rows[0][1] = rows[1][0] = 0.5; // 1 - t + t^2 = 1, then 1
    EXPECT_EQ(errors_in_x(2, s, cov, err), 1);
    EXPECT_DOUBLE_EQ(err[0], 1.0);
    EXPECT_DOUBLE_EQ(err[1], 1.0);
}

} // namespace
