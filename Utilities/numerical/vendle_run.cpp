/*
 * Solves one fixed 4 x 4 system with several library solvers and prints each solution. The solvers
 * overwrite their matrix and right-hand side, so both are copied again from the constants before
 * each one. The run first prints the rank and figure from QR_Demidovich_in_line, then Eigen_Solve,
 * SVD4_Solve and QR_Golub, then Cholesky only when it returns a non-zero determinant, and last
 * QR_Demidovich_Solve_in_line. It waits for a key after SVD4_Solve and after QR_Golub.
 */
#include "vendle_run.h"

#include <cmath>
#include <cstdio>

#include "console.h"
#include "matrice.h"
#include "tool_support.h"

namespace {

// The built-in system, row after row (not symmetric).
const double vendle_matrix[16] = {0.18, 0.60, 0.57, 0.96, 0.41, 0.24, 0.99, 0.58,
                                  0.14, 0.30, 0.97, 0.66, 0.51, 0.13, 0.19, 0.85};
const double vendle_rhs[4] = {1.0, 2.0, 3.0, 4.0};

// The solvers overwrite their matrix and right-hand side: each starts from
// the built-in system again.
void restore_matrix(mat A)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            A[i][j] = vendle_matrix[4 * i + j];
}

void restore_rhs(vecteur b)
{
    for (int i = 0; i < 4; i++)
        b[i] = vendle_rhs[i];
}

} // namespace

// Arguments are not read: the run is the same for any command line and returns 0 once its storage
// is allocated.
int vendle_main(int, char **)
{
    mat A = need_mat(4, 4);
    mat L = need_mat(4, 4);
    vecteur b = need_vect(4);
    vecteur x = need_vect(4);

    restore_matrix(A);
    printf("input matrix :\n");
    print_mat(4, 4, A);
    int rank = 0;
    // This factors A alone, with no right-hand side, and leaves A changed, so the next solver
    // restores it first.
    const double ortho = QR_Demidovich_in_line(4, 4, &rank, A);
    printf(" Rank: %d condx ortho_line: %1.4E\n\n", rank, ortho);

    restore_matrix(A);
    restore_rhs(b);
    double cond = Eigen_Solve(4, 4, x, b, A);
    printf(" solution Eigen_Solve \n");
    print_vect(4, x);
    printf(" cond nber Eigen_Solve : %1.2E\n\n", cond);

    restore_matrix(A);
    restore_rhs(b);
    cond = SVD4_Solve(4, 4, x, b, A);
    printf(" solution SVD4_Solve \n");
    print_vect(4, x);
    printf("\n Cond number SVD4 %g\n\n", cond);
    console_wait_key();

    restore_matrix(A);
    restore_rhs(b);
    QR_Golub_solve(4, 4, x, b, A);
    printf(" Solution QR_Golub\n");
    print_vect(4, x);
    console_wait_key();

    // The factor needs a symmetric positive definite matrix: otherwise
    // Cholesky reports it, returns 0 and nothing more is printed here.
    restore_rhs(b);
    // L is cleared before each factorization so that it starts from zeros.
    raz_mat(4, 4, L);
    restore_matrix(A);
    const double det = Cholesky(4, A, L);
    if (det != 0.0) {
        Cholesky_solve(4, x, b, L);
        printf("Cholesky Determinant: %1.4E \n", det);
        double radius = 0.0;
        const double norm = mat_norm_L1(4, 4, &radius, A);
        printf("norm L1:%1.4E radius : %1.4E \n", norm, radius);
        // The printed condition number is the square root of the norm over the determinant: a norm
        // of 8 and a determinant of 2 print 2.0E+00.
        printf("normL1/deter: %1.4E  cond number:%1.1E \n", norm / det, sqrt(norm / det));
        printf(" solution Cholesky \n");
        print_vect(4, x);
    }

    restore_rhs(b);
    restore_matrix(A);
    // This solver runs whether or not Cholesky succeeded, from a freshly restored A and b.
    QR_Demidovich_Solve_in_line(4, 4, x, b, A);
    printf("\n\n solution QR_Demidovich_Solve_in_line \n");
    print_vect(4, x);

    free_mat(A);
    free_mat(L);
    free_vect(b);
    free_vect(x);
    printf(" fin\n");
    return 0;
}
