#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"
#include "printed_digits.h"
#include "text_lines.h"

namespace {

// The three polynomial fits, with the name each prints.
typedef int (*Fit)(int, int, vecteur, vecteur);
const struct NamedFit {
    Fit fit;
    const char *who;
} every_fit[] = {{smoothing_poly, "smoothing_poly"},
                 {smoothing_poly0, "smoothing_poly0"},
                 {smoothing_poly1, "smoothing_poly1"}};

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
    for (const NamedFit &f : every_fit)
        for (const Case &c : cases) {
            std::vector<double> x = c.x, y = c.y;
            const int n = int(x.size());
            int r = 0;
            captured([&] { r = f.fit(c.m, n, x.data(), y.data()); });
            EXPECT_EQ(r, 1);
            for (int i = 0; i < n; i++)
                EXPECT_NEAR(y[i], c.want[i], 1e-11) << "m=" << c.m << " i=" << i;
        }
}

// Twenty points X = offset + k/2, k = 0..19, Y = sin(k/2) to six decimals.
const double SIN_HALF[20] = {0.000000,  0.479426,  0.841471,  0.997495,  0.909297,
                             0.598472,  0.141120,  -0.350783, -0.756802, -0.977530,
                             -0.958924, -0.705540, -0.279415, 0.215120,  0.656987,
                             0.938000,  0.989358,  0.798487,  0.412118,  -0.075151};

// Exact least-squares answers for those points, from fractions on the
// doubles the test holds (lib/matrice/fit_references.py). The residual
// error (n - 2 degrees of freedom) and the fitted values are the same at
// every offset: a polynomial of X + offset is one of X.
struct ExactFit {
    int m;
    double sigma, y[20];
} const exact_fits[] = {
    {2, 0.69455721719848784, {0.20389634285714286, 0.20281886466165414, 0.20174138646616543,
     0.20066390827067671, 0.19958643007518798, 0.19850895187969925, 0.19743147368421052,
     0.19635399548872182, 0.19527651729323309, 0.19419903909774436, 0.19312156090225563,
     0.1920440827067669, 0.1909666045112782, 0.18988912631578947, 0.18881164812030074,
     0.18773416992481201, 0.18665669172932328, 0.18557921353383458, 0.18450173533834585,
     0.18342425714285712}},
    {3, 0.61354796404286749, {0.79803384935064936, 0.60933400068352706, 0.44148108206880837,
     0.29447509350649353, 0.16831603499658238, 0.063003906539074964, -0.021461291866028704,
     -0.085079560218728631, -0.12785089851902484, -0.1497753067669173, -0.15085278496240601,
     -0.131083333105491, -0.090466951196172249, -0.02900363923444977, 0.05330660277967645,
     0.15646377484620641, 0.28046787696514008, 0.42531890913647752, 0.59101687136021874,
     0.77756176363636365}},
    {4, 0.6130617821273151, {0.84337322010163751, 0.62603797938125949, 0.43750394428363398,
     0.27683531768283764, 0.14309630245294708, 0.03535110146803886, -0.04733608239781037,
     -0.105901046270524, -0.14127958727602544, -0.15440750254023805, -0.14622058918908526,
     -0.11765464434849039, -0.069645465144376875, -0.0031288487026681013, 0.080959407850712553,
     0.18168350738984171, 0.29810765278879597, 0.42929604692165191, 0.5743128926624862,
     0.73222239288537549}},
};

// The coefficients of the powers of X and their standard errors.
struct ExactCoefficients {
    double offset;
    int m;
    double c[4], err[4];
} const exact_coefficients[] = {
    {0, 2, {0.20389634285714286, -0.0021549563909774474}, {0.29931651817128296,
     0.053867547274760348}},
    {0, 3, {0.79803384935064936, -0.39824662738664846, 0.041693860104807474}, {0.37359943693420555,
     0.18228273537629014, 0.018522334567050658}},
    {0, 4, {0.84337322010163751, -0.46409555181412415, 0.059474005497351837,
     -0.0012477295012311835}, {0.45970690141878434, 0.43010936046238324, 0.10682394362437968,
     0.007383050324211474}},
    {2000, 2, {4.5138091248120373, -0.0021549563909774474}, {107.99107707727887,
     0.053867547274760348}},
    {2000, 3, {167572.73170785254, -167.17368704661655, 0.041693860104807474}, {74441.587692175992,
     74.265315691307848, 0.018522334567050658}},
    {2000, 4, {10220661.066315724, -15211.114132315424, 7.5458510128844525, -0.0012477295012311835},
     {59486062.516201489, 89017.858329251438, 44.403514269441594, 0.007383050324211474}},
    {1.3e9, 2, {2801443.5121670244, -0.0021549563909774474}, {70027811.713059306,
     0.053867547274760348}},
    {1.3e9, 3, {70462624094845248, -108404036.67074606, 0.041693860104807474}, {31302745647066440,
     48158070.050293885, 0.018522334567050658}},
    {1.3e9, 4, {2.7412618147159802e+24, -6325988725874515, 4866145.1142756213,
     -0.0012477295012311835}, {1.6220561740094919e+25, 37432065417294184, 28793896.369633216,
     0.007383050324211474}},
};

const ExactFit &exact_fit(int m)
{
    return exact_fits[m - 2];
}

// Years (2000) and epoch seconds (1.3e9) as X: the fits solve in X shifted
// by its mean and divided by its spread, so each gives the least-squares
// polynomial whatever the offset: its fitted values, and its coefficients
// and errors in X to their last printed digit. In X itself the normal
// equations at 2000 put the cubic 0.16 away from the least-squares one, and
// at 1.3e9 every fit fails.
TEST(PolyFit, LeastSquaresWhateverTheOffsetOfX)
{
    for (const ExactCoefficients &e : exact_coefficients)
        for (const NamedFit &f : every_fit) {
            SCOPED_TRACE(std::string(f.who) + " offset " + std::to_string(e.offset) + " m "
                         + std::to_string(e.m));
            std::vector<double> x(20), y(SIN_HALF, SIN_HALF + 20);
            for (int k = 0; k < 20; k++)
                x[k] = e.offset + k / 2.0;
            int r = 0;
            const std::string out = captured([&] { r = f.fit(e.m, 20, x.data(), y.data()); });
            ASSERT_EQ(r, 1) << out;
            // In u the fit meets a condition number of U'U below 1e4: the
            // values come out within a few 1e-15 of the exact ones.
            for (int k = 0; k < 20; k++)
                EXPECT_NEAR(y[k], exact_fit(e.m).y[k], 1e-13) << k;
            if (f.fit == smoothing_poly) {
                const auto residual = words_of(line_after(out, "Residual error on regression", 0));
                ASSERT_EQ(residual.size(), 6u) << out;
                EXPECT_TRUE(printed_as(residual[5], exact_fit(e.m).sigma));
                for (int j = 0; j < e.m; j++) {
                    const auto w = words_of(line_after(out, "Polynomial coefficients:", j + 1));
                    ASSERT_EQ(w.size(), 4u) << out;
                    EXPECT_EQ(w[0], "A" + std::to_string(j) + ":");
                    EXPECT_TRUE(printed_as(w[1], e.c[j])) << "A" << j;
                    EXPECT_TRUE(printed_as(w[3], e.err[j])) << "error of A" << j;
                }
            } else {
                const auto w = words_of(line_after(out, "polynomial coefficients:", 1));
                ASSERT_EQ(w.size(), size_t(e.m)) << out;
                for (int j = 0; j < e.m; j++)
                    EXPECT_TRUE(printed_as(w[j], e.c[j])) << "A" << j;
            }
        }
}

// The regression sums, taken in X shifted and scaled, give the straight
// line of the table at every offset, its slope, intercept and errors within
// 1e-13 (relative). The slope, small against the scatter of Y, comes from a
// sum that cancels to a thirtieth of its terms: some 3e-15 here, the
// intercept at an offset as much again through slope x mean. Formed around
// zero, the sums at 1.3e9 give no digit of the intercept.
TEST(LinearReg, LeastSquaresWhateverTheOffsetOfX)
{
    for (const ExactCoefficients &e : exact_coefficients) {
        if (e.m != 2)
            continue;
        SCOPED_TRACE(e.offset);
        std::vector<double> x(20), y(SIN_HALF, SIN_HALF + 20);
        for (int k = 0; k < 20; k++)
            x[k] = e.offset + k / 2.0;
        double A, B, eA, eB;
        const std::string out =
            captured([&] { linear_reg(20, x.data(), y.data(), &A, &B, &eA, &eB); });
        EXPECT_NEAR(A, e.c[1], 1e-13 * std::fabs(e.c[1]));
        EXPECT_NEAR(B, e.c[0], 1e-13 * std::fabs(e.c[0]));
        EXPECT_NEAR(eA, e.err[1], 1e-13 * e.err[1]);
        EXPECT_NEAR(eB, e.err[0], 1e-13 * e.err[0]);
        const auto residual = words_of(line_after(out, "Residual error", 0));
        ASSERT_EQ(residual.size(), 7u) << out;
        EXPECT_TRUE(printed_as(residual[6], exact_fit(2).sigma));
    }
}

TEST(PolyFit, MoreCoefficientsThanPointsAreRefused)
{
    for (const NamedFit &c : every_fit)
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

TEST(PolyFit, AbscissaeAtTheEdgesOfTheDoubles)
{
    // Abscissae 1e-300 apart, whose squares underflow: in u they are 1
    // apart, and every fit finds y = 2e300 x + 1.
    double x[4] = {0, 1e-300, 2e-300, 3e-300}, y[4] = {1, 3, 5, 7};
    double A = 0, B = 0, eA = 0, eB = 0;
    captured([&] { linear_reg(4, x, y, &A, &B, &eA, &eB); });
    EXPECT_NEAR(A, 2e300, 1e-14 * 2e300);
    EXPECT_NEAR(B, 1.0, 1e-14);
    int r = 0;
    const std::string out = captured([&] { r = smoothing_poly(2, 4, x, y); });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(out.substr(0, out.find("Residual")), "compute best fit polynomial order : 1 on 4 pts \n"
                                                   " vandermonde \n"
                                                   " +1.000E+00  +0.000E+00 \n"
                                                   " +1.000E+00  +1.000E-300 \n"
                                                   "\n");
    EXPECT_EQ(words_of(line_after(out, "Polynomial coefficients:", 1)).at(1), "1");
    EXPECT_EQ(words_of(line_after(out, "Polynomial coefficients:", 2)).at(1), "2e+300");
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(y[i], 1.0 + 2 * i, 1e-14);

    // A slope beyond the largest double: no coefficient or fitted value is
    // printed or stored.
    double steep[4] = {0, 1e10, 2e10, 3e10};
    EXPECT_EQ(captured([&] { linear_reg(4, x, steep, &A, &B, &eA, &eB); }),
              "linear_reg: the fit is not finite\n");
    EXPECT_FALSE(std::isfinite(A));
    for (const NamedFit &f : every_fit) {
        double z[4] = {0, 1e10, 2e10, 3e10};
        const std::string out = captured([&] { r = f.fit(2, 4, x, z); });
        EXPECT_TRUE(contains(out, std::string(f.who) + ": a coefficient is not finite\n"))
            << out;
        EXPECT_EQ(out.find("inf"), std::string::npos);
        EXPECT_EQ(r, 0);
    }

    // Squares past the largest double: the head of the Vandermonde matrix
    // cannot be printed, so the fits that print it refuse; the fit through
    // power sums, in u, finds the line through the points.
    for (const NamedFit &f : every_fit) {
        double big[3] = {1e200, 2e200, 3e200}, z[3] = {1, 2, 3};
        const std::string out = captured([&] { r = f.fit(3, 3, big, z); });
        if (f.fit == smoothing_poly1) {
            EXPECT_EQ(r, 1);
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(z[i], 1.0 + i, 1e-14);
        } else {
            EXPECT_EQ(out, "compute best fit polynomial order : 2 on 3 pts \n" + std::string(f.who)
                               + ": the Vandermonde matrix is not finite\n");
            EXPECT_EQ(r, 0);
            EXPECT_EQ(std::vector<double>(z, z + 3), (std::vector<double>{1, 2, 3}));
        }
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
