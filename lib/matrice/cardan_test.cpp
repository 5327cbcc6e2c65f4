/*
 * Checks the Cardan routines against cubics and symmetric 3 x 3 matrices with known answers. It
 * covers the roots, their 10-decimal rounding and the cubic's value at them, the exact printed
 * lines, the scalar helpers and the eigenvector along each determinant path. The last test chains
 * both routines into a full eigenproblem whose vectors must be pairwise orthogonal. Printed output
 * is taken as a string by captured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"

namespace {

TEST(Cardan, CubicRoots)
{
    struct Case {
        double a, b, c, d;
        // The roots are listed in the order the function returns them; a single real root has 0 in
        // the last two slots.
        double roots[3];
    } cases[] = {
        // (x - 1)(x - 2)(x - 3): three roots, largest, smallest, middle.
        {1, -6, 11, -6, {3, 1, 2}},
        {2, -12, 22, -12, {3, 1, 2}},
        // Characteristic cubic of [[2,1,0],[1,2,1],[0,1,2]]: 2 +- sqrt 2, 2.
        {1, -6, 10, -4, {2 + sqrt(2.0), 2 - sqrt(2.0), 2}},
        // x^3 + x - 20: one real root, delta about 100.04.
        {1, 0, 1, -20, {2.591704124192, 0, 0}},
    };
    for (const Case &c : cases) {
        double r[3] = {9, 9, 9};
        captured([&] { QLN_Cardan_eigen_val(c.a, c.b, c.c, c.d, r); });
        for (int k = 0; k < 3; k++) {
            // Rounding to 10 decimals moves a root by at most 5e-11, so 6e-11 leaves only a small
            // margin for the formula itself.
            EXPECT_NEAR(r[k], c.roots[k], 6e-11) << c.b << " root " << k;
            // Rounded to 10 decimals.
            EXPECT_EQ(r[k], QLN_Cardan_round(r[k]));
        }
        // A zero second root marks the one-root case, where only roots[0] is checked against the
        // cubic; Horner3 takes the coefficients from c0 = d up to c3 = a.
        const int nroots = (c.roots[1] == 0.0) ? 1 : 3;
        for (int k = 0; k < nroots; k++)
            EXPECT_NEAR(QLN_Horner3(c.d, c.c, c.b, c.a, r[k]), 0.0, 1e-9);
    }
}

TEST(Cardan, PrintedLines)
{
    double r[3];
    // For (x-1)(x-2)(x-3), p = -1 and q = 0, so delta = -1/27 falls under 30, prints as zero and
    // selects the three-root branch.
    EXPECT_EQ(captured([&] { QLN_Cardan_eigen_val(1, -6, 11, -6, r); }),
              "Cardan ----------------------------\n"
              " b/3a: -2.000000  p: -1.000000  q:0.000000 delta:0.000000\n"
              "x1=3.000000\n x2=1.000000\n x3=2.000000\n"
              "----------------------------------------\n");
    const std::string one = captured([&] { QLN_Cardan_eigen_val(1, 0, 1, -20, r); });
    // For x^3 + x - 20, p = 1 and q = -20, so delta = 100 + 1/27, which is above 30 and selects
    // the single root.
    EXPECT_NE(one.find(" delta:100.037037\nx unique, x = 2.591704\n"), std::string::npos) << one;
}

TEST(Cardan, ScalarHelpers)
{
    EXPECT_EQ(QLN_Cardan_round(2.5), 2.5);
    EXPECT_EQ(QLN_Cardan_round(-1.00000000004), -1.0);
    EXPECT_EQ(QLN_Cardan_round(0.0), 0.0);
    EXPECT_EQ(QLN_Cardan_sgn(0.0), 0.0);
    EXPECT_EQ(QLN_Cardan_sgn(NAN), 0.0);
    EXPECT_EQ(QLN_Cardan_sgn(-3.0), -1.0);
    EXPECT_EQ(QLN_Cardan_uv(1.0, 0.0, 0.0), 0.0);
    // t = -16/2 = -8, and its signed cube root is -2; on the next line t = 1 - 3 = -2.
    EXPECT_NEAR(QLN_Cardan_uv(1.0, 0.0, 16.0), -2.0, 1e-15);
    EXPECT_NEAR(QLN_Cardan_uv(-1.0, 9.0, -2.0), -pow(2.0, 1.0 / 3.0), 1e-15);
    EXPECT_EQ(QLN_Horner3(1, 2, 3, 4, 2), 1 + 4 + 12 + 32);
}

// A v = lambda v, |v| = 1, for the symmetric matrix given by its six elements.
void expect_eigen_vect(const double e[6], double lambda, const double v[3], double tol)
{
    const double A[3][3] = {{e[0], e[3], e[4]}, {e[3], e[1], e[5]}, {e[4], e[5], e[2]}};
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(A[i][0] * v[0] + A[i][1] * v[1] + A[i][2] * v[2], lambda * v[i], tol)
            << "lambda " << lambda << " row " << i;
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-15);
}

TEST(Cardan, EigenVectorEveryPath)
{
    struct Case {
        double e[6]; // a11 a22 a33 a12 a13 a23
        double lambda;
        const char *path; // the last determinant printed
        double v[3];      // expected up to sign, when unique
    } cases[] = {
        {{1, 2, 3, 0, 0, 0}, 3, "", {0, 0, 1}},      // D = 2
        {{1, 2, 3, 0, 0, 0}, 1, " D2:", {1, 0, 0}},  // D = D1 = 0
        {{1, 2, 3, 0, 0, 0}, 2, " D3:", {0, 1, 0}},  // D = D1 = D2 = 0
        {{2, 5, 2, 0, 1, 0}, 5, " D3:", {0, 1, 0}},  // D3 = 8
        {{1, 1, 1, 0, 0, 0}, 1, " D3:", {NAN, 0, 0}}, // triple: any unit vector
        {{1, 1, 3, 0, 0, 0}, 1, " D3:", {NAN, 0, 0}}, // double: within its plane
        {{2, 2, 2, 1, 1, 1}, 1, " D3:", {NAN, 0, 0}},  // double, A - I of rank 1
    };
    for (const Case &c : cases) {
        double v[3] = {9, 9, 9};
        const std::string out = captured(
            [&] { QLN_Cardan_eigen_vect(c.e[0], c.e[1], c.e[2], c.e[3], c.e[4], c.e[5], c.lambda, v); });
        expect_eigen_vect(c.e, c.lambda, v, 1e-15);
        if (*c.path) {
            EXPECT_NE(out.find(c.path), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find(" D1:"), std::string::npos) << out;
        }
        if (!std::isnan(c.v[0])) {
            // The sign is flipped so the components sum to a nonnegative value before the exact
            // comparison.
            const double sign = (v[0] + v[1] + v[2] < 0) ? -1.0 : 1.0;
            for (int i = 0; i < 3; i++)
                EXPECT_EQ(sign * v[i], c.v[i]) << out;
        }
    }
    double v[3];
    EXPECT_EQ(captured([&] { QLN_Cardan_eigen_vect(1, 2, 3, 0, 0, 0, 3, v); }),
              "val_p: 3.000000 D: 2.000000 Vect pro: X: 0.000000 Y: 0.000000 Z: 1.000000\n");
}

TEST(Cardan, EigenProblemOfASymmetricMatrix)
{
    // [[2,1,0],[1,2,1],[0,1,2]] and [[6,1,0],[1,3,1],[0,1,1]]: roots of the
    // characteristic cubic, then one eigenvector each; mutually orthogonal.
    const double mats[2][6] = {{2, 2, 2, 1, 0, 1}, {6, 3, 1, 1, 0, 1}};
    // The cubic is passed as a = 1, b = -trace, c = the sum of the principal 2 x 2 minors and d =
    // -det, the latter expanded along the first row.
    for (const double *e : mats) {
        // det(x I - A) = x^3 - tr x^2 + (sum of principal minors) x - det.
        const double tr = e[0] + e[1] + e[2];
        const double m2 = e[0] * e[1] - e[3] * e[3] + e[0] * e[2] - e[4] * e[4] + e[1] * e[2] -
                          e[5] * e[5];
        const double det = e[0] * (e[1] * e[2] - e[5] * e[5]) - e[3] * (e[3] * e[2] - e[5] * e[4]) +
                           e[4] * (e[3] * e[5] - e[1] * e[4]);
        double r[3], V[3][3];
        captured([&] { QLN_Cardan_eigen_val(1, -tr, m2, -det, r); });
        for (int k = 0; k < 3; k++) {
            captured([&] { QLN_Cardan_eigen_vect(e[0], e[1], e[2], e[3], e[4], e[5], r[k], V[k]); });
            // The tolerance is 1e-9 because the roots fed in carry the 10-decimal rounding.
            expect_eigen_vect(e, r[k], V[k], 1e-9);
        }
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(V[k][0] * V[(k + 1) % 3][0] + V[k][1] * V[(k + 1) % 3][1] +
                            V[k][2] * V[(k + 1) % 3][2],
                        0.0, 1e-9);
    }
}

} // namespace
