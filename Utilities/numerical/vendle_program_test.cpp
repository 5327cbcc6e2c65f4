// vendle run as a subprocess with standard input at its end: the waits
// return at once and the solvers agree on the built-in system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numerical_test_util.h"

namespace {

using Vendle = ToolRun;

TEST_F(Vendle, SolversAgreeOnTheBuiltInSystem)
{
    const double A[4][4] = {{0.18, 0.60, 0.57, 0.96},
                            {0.41, 0.24, 0.99, 0.58},
                            {0.14, 0.30, 0.97, 0.66},
                            {0.51, 0.13, 0.19, 0.85}};
    const double b[4] = {1, 2, 3, 4};
    const double expected[4] = {-4.05205, -12.6056, 1.66091, 8.69377};

    const RunResult r = run(VENDLE_EXE, {});
    EXPECT_EQ(r.status, 0);
    for (const char *label : {" solution Eigen_Solve ", " solution SVD4_Solve ",
                              " Solution QR_Golub", " solution QR_Demidovich_Solve_in_line "}) {
        SCOPED_TRACE(label);
        const std::vector<double> x = numbers_after(r.out, label);
        ASSERT_EQ(x.size(), 4u);
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(x[i], expected[i], 1e-5 * std::fabs(expected[i]));
            // Six printed digits of x solve the system to about 1e-4.
            double ax = 0;
            for (int j = 0; j < 4; j++)
                ax += A[i][j] * x[j];
            EXPECT_NEAR(ax, b[i], 2e-4);
        }
    }
    EXPECT_NE(r.out.find(" Rank: 4 condx ortho_line: "), std::string::npos);
    // The matrix is not symmetric: Cholesky stops there, and the last
    // solver still runs.
    EXPECT_NE(r.out.find("Cholesky decomposition\n\n non symetric matrix : ABORT !\n\n\n"
                         " solution QR_Demidovich_Solve_in_line \n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("Cholesky Determinant"), std::string::npos);
    EXPECT_EQ(r.out.find(" solution Cholesky"), std::string::npos);
    EXPECT_TRUE(ends_with(r.out, " fin\n"));
}

} // namespace
