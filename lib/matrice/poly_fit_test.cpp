#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"

namespace {

TEST(LinearReg, WorkedExamples)
{
    struct Case {
        std::vector<double> x, y;
        double A, B, sigma, errA, errB;
        const char *out;
    } cases[] = {
        {{0, 1, 2, 3}, {1, 3, 5, 7}, 2, 1, 0, 0, 0,
         "Residual error on linear regression  : 0.000000\nError on A: 0.000000  error B: 0.000000\n"},
        {{0, 1, 2}, {0, 1, 3}, 1.5, -1.0 / 6.0, sqrt(1.0 / 6.0), sqrt(1.0 / 6.0) / sqrt(2.0),
         sqrt(1.0 / 6.0) * sqrt(5.0 / 6.0),
         "Residual error on linear regression  : 0.408248\nError on A: 0.288675  error B: 0.372678\n"},
    };
    for (Case &c : cases) {
        double A, B, eA, eB;
        EXPECT_EQ(captured([&] {
                      linear_reg(int(c.x.size()), c.x.data(), c.y.data(), &A, &B, &eA, &eB);
                  }),
                  c.out);
        EXPECT_NEAR(A, c.A, 1e-14);
        EXPECT_NEAR(B, c.B, 1e-14);
        EXPECT_NEAR(eA, c.errA, 1e-14);
        EXPECT_NEAR(eB, c.errB, 1e-14);
    }
}

TEST(PolyFit, PrintsVandermondeCoefficientsAndErrors)
{
    // The errors of the straight line are those of the regression above.
    double x[3] = {0, 1, 2}, y[3] = {0, 1, 3};
    int r = 0;
    EXPECT_EQ(captured([&] { r = smoothing_poly(2, 3, x, y); }),
              "compute best fit polynomial order : 1 on 3 pts \n"
              " vandermonde \n"
              "  +1.00000   +0.00000 \n"
              "  +1.00000   +1.00000 \n"
              "\n"
              "Residual error on regression : 0.408248\n"
              "Polynomial coefficients: \n"
              "A0: -0.166667 +/- 0.372678\n"
              "A1: 1.5 +/- 0.288675\n"
              "\n\n");
    EXPECT_EQ(r, 1);
    const double fit[3] = {-1.0 / 6.0, 4.0 / 3.0, 17.0 / 6.0};
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(y[i], fit[i], 1e-14);
}

TEST(PolyFit, VariantsPrintCoefficientsOnOneLine)
{
    double x[3] = {0, 1, 2}, y[3] = {1, 3, 5};
    EXPECT_EQ(captured([&] { smoothing_poly1(2, 3, x, y); }),
              "compute best fit polynomial order : 1 on 3 pts \n"
              "polynomial coefficients: \n"
              " 1.00000e+00  2.00000e+00 \n"
              "\n\n");
    double z[3] = {1, 3, 5};
    EXPECT_EQ(captured([&] { smoothing_poly0(2, 3, x, z); }),
              "compute best fit polynomial order : 1 on 3 pts \n"
              " vandermonde \n"
              "  +1.00000   +0.00000 \n"
              "  +1.00000   +1.00000 \n"
              "\n"
              "polynomial coefficients: \n"
              " 1.00000e+00  2.00000e+00 \n"
              "\n\n");
}

TEST(PolyFit, EveryFitReproducesAPolynomial)
{
    typedef int (*Fit)(int, int, vecteur, vecteur);
    // A cubic sampled at 7 points is its own least-squares cubic; three
    // points determine a parabola; one coefficient gives the mean.
    auto cubic = [](double t) { return 0.5 - 2.0 * t + 0.25 * t * t * t; };
    struct Case {
        int m;
        std::vector<double> x, y, want;
    } cases[] = {
        {4, {-2, -1, 0, 0.5, 1, 2, 3}, {}, {}},
        {3, {-1, 0.5, 2}, {4, -1, 7}, {4, -1, 7}},
        {1, {0, 1, 5, 6}, {2, 4, 9, 1}, {4, 4, 4, 4}},
    };
    for (double t : cases[0].x) {
        cases[0].y.push_back(cubic(t));
        cases[0].want.push_back(cubic(t));
    }
    for (Fit fit : {smoothing_poly, smoothing_poly0, smoothing_poly1})
        for (const Case &c : cases) {
            std::vector<double> x = c.x, y = c.y;
            const int n = int(x.size());
            int r = 0;
            captured([&] { r = fit(c.m, n, x.data(), y.data()); });
            EXPECT_EQ(r, 1);
            for (int i = 0; i < n; i++)
                EXPECT_NEAR(y[i], c.want[i], 1e-11) << "m=" << c.m << " i=" << i;
        }
}

TEST(PolyFit, MoreCoefficientsThanPointsAreRefused)
{
    typedef int (*Fit)(int, int, vecteur, vecteur);
    struct Case {
        Fit fit;
        const char *who;
    } cases[] = {{smoothing_poly, "smoothing_poly"},
                 {smoothing_poly0, "smoothing_poly0"},
                 {smoothing_poly1, "smoothing_poly1"}};
    for (const Case &c : cases)
        for (int m : {4, 0, -2}) {
            double x[3] = {0, 1, 2}, y[3] = {5, 6, 7};
            int r = 1;
            EXPECT_EQ(captured([&] { r = c.fit(m, 3, x, y); }),
                      std::string(c.who) + ": cannot solve for " + std::to_string(m) +
                          " unknowns with 3 equations\n");
            EXPECT_EQ(r, 0);
            EXPECT_EQ(y[0], 5.0);
            EXPECT_EQ(y[2], 7.0);
        }
}

TEST(PolyFit, FiguresThatAreNotFiniteAreNotPrinted)
{
    // Abscissae 1e-300 apart: their squares underflow to 0, so the sums
    // that the straight line and the normal equations divide by are 0.
    double x[4] = {0, 1e-300, 2e-300, 3e-300}, y[4] = {1, 3, 5, 7};
    double A = 0, B = 0, eA = 0, eB = 0;
    EXPECT_EQ(captured([&] { linear_reg(4, x, y, &A, &B, &eA, &eB); }),
              "linear_reg: the fit is not finite\n");
    EXPECT_FALSE(std::isfinite(A) && std::isfinite(eA) && std::isfinite(eB));
    int r = 1;
    EXPECT_EQ(captured([&] { r = smoothing_poly(2, 4, x, y); }),
              "compute best fit polynomial order : 1 on 4 pts \n"
              " vandermonde \n"
              " +1.000E+00  +0.000E+00 \n"
              " +1.000E+00  +1.000E-300 \n"
              "\n"
              "Eigen_Solve: the residual error is not finite\n"
              "smoothing_poly: a coefficient is not finite\n");
    EXPECT_EQ(r, 0);

    // Squares past the largest double: no power, coefficient or fitted
    // value is printed or stored.
    typedef int (*Fit)(int, int, vecteur, vecteur);
    const struct {
        Fit fit;
        std::string out;
    } cases[] = {
        {smoothing_poly, "smoothing_poly: the Vandermonde matrix is not finite\n"},
        {smoothing_poly0, "smoothing_poly0: the Vandermonde matrix is not finite\n"},
        {smoothing_poly1, "smoothing_poly1: a coefficient is not finite\n"},
    };
    for (const auto &c : cases) {
        double big[3] = {1e200, 2e200, 3e200}, z[3] = {1, 2, 3};
        EXPECT_EQ(captured([&] { r = c.fit(3, 3, big, z); }),
                  "compute best fit polynomial order : 2 on 3 pts \n" + c.out);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(std::vector<double>(z, z + 3), (std::vector<double>{1, 2, 3}));
    }
}

TEST(PolyFit, PolynomialHelpers)
{
    double c[4] = {1, -2, 0.5, 3};
    EXPECT_EQ(Horner(1, c, 123.0), 1.0);
    EXPECT_EQ(Horner(0, c, 123.0), 1.0);
    EXPECT_EQ(Horner(4, c, 2.0), 1 - 4 + 2 + 24);
    EXPECT_EQ(expo_f(7.0, 0), 1.0);
    EXPECT_EQ(expo_f(7.0, -3), 1.0);
    EXPECT_EQ(expo_f(0.0, 0), 1.0);
    EXPECT_EQ(expo_f(-2.0, 5), -32.0);
    double x[2] = {3, -1};
    scratch_mat V(alloc_mat(2, 3));
    Vandermonde_matrix(2, 3, x, V.get());
    const double want[2][3] = {{1, 3, 9}, {1, -1, 1}};
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(V.get()[i][j], want[i][j]);
}

} // namespace
