/*
 * Tests matrix storage, products, norms, scalar helpers and print formats against hand-computed
 * values, freeing each allocation explicitly and comparing printed output collected through
 * captured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "captured_output.h"
#include "matrice.h"

namespace {

TEST(MatStorage, RowsPointIntoOneZeroedBlock)
{
    mat A = alloc_mat(3, 2);
    ASSERT_NE(A, nullptr);
    for (int i = 0; i < 3; i++) {
        // Rows are slices of one block: row i starts 2*i doubles after row 0, and every entry
        // starts at zero.
        EXPECT_EQ(A[i], A[0] + 2 * i);
        EXPECT_EQ(A[i][0], 0.0);
        EXPECT_EQ(A[i][1], 0.0);
    }
    free_mat(A);
    fmat F = alloc_fmat(2, 5);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F[1], F[0] + 5);
    free_fmat(F);
    // Vectors pair with the standard free.
    fvecteur v = alloc_fvect(4);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[3], 0.0f);
    free(v);
}

TEST(MatStorage, NullAndEmptyAreHarmless)
{
    free_mat(nullptr);
    free_fmat(nullptr);
    free_vect(nullptr);
    free_fvect(nullptr);
    // A 0 x 0 allocation can be freed normally; negative sizes give nullptr.
    mat Z = alloc_mat(0, 0);
    free_mat(Z);
    EXPECT_EQ(alloc_mat(-1, 2), nullptr);
    EXPECT_EQ(alloc_vect(-1), nullptr);
}

TEST(MatOps, ProductsAgainstHandValues)
{
    // A (2x3) B (3x4): m > p for prod_mat1.
    mat A = alloc_mat(2, 3), B = alloc_mat(3, 4), C = alloc_mat(2, 4);
    const double a[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            A[i][j] = a[i][j];
    // B[i][j] = i - j, so for example C[0][0] = 1*0 + 2*1 + 3*2 = 8.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++)
            B[i][j] = i - j;
    prod_mat(2, 3, 4, A, B, C);
    // prod_mat1 allocates and returns the product, so D is freed below with the others.
    mat D = prod_mat1(2, 3, 4, A, B);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 4; j++) {
            double s = 0;
            for (int k = 0; k < 3; k++)
                s += a[i][k] * (k - j);
            EXPECT_EQ(C[i][j], s);
            EXPECT_EQ(D[i][j], s);
        }
    mat At = alloc_mat(3, 2);
    transpose(2, 3, A, At);
    EXPECT_EQ(At[2][1], 6.0);
    double x[3] = {1, 1, 1}, y[2] = {7, 7};
    // y is overwritten with the row sums 1+2+3 = 6 and 4+5+6 = 15.
    prod_mat_vect(2, 3, A, x, y);
    EXPECT_EQ(y[0], 6.0);
    EXPECT_EQ(y[1], 15.0);
    // Swaps columns 0 and 2 over both rows, giving rows (3, 2, 1) and (6, 5, 4).
    SWAP_col(0, 2, 2, A);
    EXPECT_EQ(A[0][0], 3.0);
    EXPECT_EQ(A[1][2], 4.0);
    free_mat(A);
    free_mat(B);
    free_mat(C);
    free_mat(D);
    free_mat(At);
}

TEST(MatOps, NormsAndSymmetry)
{
    mat A = alloc_mat(2, 2);
    A[0][0] = -5; A[0][1] = 1; A[1][0] = 2; A[1][1] = 2;
    double spread = 0;
    // The minimum starts at the signed first element, -5.
    EXPECT_EQ(mat_norm_L1(2, 2, &spread, A), 6.0);
    EXPECT_EQ(spread, 11.0);

    raz_mat(2, 2, A);
    // An off-diagonal difference of 1e-18 passes the symmetry test; 2e-18 is refused with a
    // printed message.
    A[1][0] = 1e-18;
    EXPECT_EQ(test_mat_symetric(2, A), 1);
    A[1][0] = 2e-18;
    EXPECT_EQ(captured([&] { EXPECT_EQ(test_mat_symetric(2, A), 0); }),
              "\n non symetric matrix : ABORT !\n");
    free_mat(A);

    double v[2] = {3e-20, 4e-20};
    norm_vect(2, v); // norm 5e-20 <= 1e-18
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    double w[2] = {3, 4};
    EXPECT_EQ(dNorm2(2, w), 5.0);
    norm_vect(2, w);
    EXPECT_DOUBLE_EQ(w[0], 0.6);
}

TEST(MatScalar, Helpers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // dSigne treats both zeros as positive and gives 0 for NaN; dMAX returns its second argument
    // when the NaN comparison fails, so argument order matters.
    EXPECT_EQ(dSigne(0.0), 1.0);
    EXPECT_EQ(dSigne(-0.0), 1.0);
    EXPECT_EQ(dSigne(-3.0), -1.0);
    EXPECT_EQ(dSigne(nan), 0.0);
    EXPECT_EQ(iSigne(0), 1);
    EXPECT_EQ(iSigne(-2), -1);
    EXPECT_TRUE(std::isnan(dMAX(1.0, nan)));
    EXPECT_EQ(dMAX(nan, 1.0), 1.0);
    double v[4] = {1, 9, 4, 7};
    // With equal bounds dMax still returns v[2] = 4; over (2, 4) it takes the larger of 4 and 7.
    EXPECT_EQ(dMax(2, 2, v), 4.0);
    EXPECT_EQ(dMax(0, 4, v), 9.0);
    EXPECT_EQ(dMax(2, 4, v), 7.0);
}

TEST(MatPrint, FormatChosenFromLastElement)
{
    // Fixed format when the last element lies between 1e-4 and 1e4, both bounds included;
    // otherwise, including 0, exponent format.
    struct Case {
        double last;
        const char *fmt;
    } cases[] = {
        {4.0, " %+9.5f "},    {20000.0, " %+1.3E "}, {0.0, " %+1.3E "},
        {0.00005, " %+1.3E "}, {10000.0, " %+9.5f "}, {0.0001, " %+9.5f "},
    };
    for (const Case &c : cases) {
        mat A = alloc_mat(2, 2);
        A[0][0] = 1; A[0][1] = 2; A[1][0] = 3; A[1][1] = c.last;
        std::string want;
        char buf[64];
        for (int i = 0; i < 2; i++) {
            for (int j = 0; j < 2; j++) {
                snprintf(buf, sizeof buf, c.fmt, A[i][j]);
                want += buf;
            }
            want += "\n";
        }
        // print_mat ends with an extra blank line after the last row.
        want += "\n";
        EXPECT_EQ(captured([&] { print_mat(2, 2, A); }), want) << "last=" << c.last;
        free_mat(A);
    }
    mat A = alloc_mat(1, 2);
    A[0][0] = 1; A[0][1] = 4;
    // Last element 4 selects the fixed format for the whole 1 x 2 matrix.
    EXPECT_EQ(captured([&] { print_mat(1, 2, A); }), "  +1.00000   +4.00000 \n\n");
    free_mat(A);

    double v[2] = {1, -2};
    // print_vect prints in exponent form with five decimals, here for 1 and -2.
    EXPECT_EQ(captured([&] { print_vect(2, v); }), " 1.00000e+00  -2.00000e+00 \n");
}

} // namespace
