/*
 * Prints matrices and vectors with printf, and checks that values are finite before they are
 * printed.
 */
#include "mat_print.h"

#include <cmath>
#include <cstdio>

void print_mat(int n, int m, mat A)
{
    const dReaL last = fabs(A[n - 1][m - 1]);
    // All elements share this one format, so only the last element decides between fixed and
    // exponent notation.
    const char *fmt = (last > 10000.0 || last < 0.0001) ? " %+1.3E " : " %+9.5f ";
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < m; j++)
            printf(fmt, A[i][j]);
        printf("\n");
    }
    printf("\n");
}

void print_vect(int n, vecteur v)
{
    for (int i = 0; i < n; i++)
        printf(" %1.5e ", v[i]);
    printf("\n");
}

int finite_to_print(const char *who, const char *what, int n, const dReaL *v)
{
    // The first value that is not finite ends the scan with one message; n of zero or less returns
    // 1.
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i])) {
            printf("%s: %s is not finite\n", who, what);
            return 0;
        }
    return 1;
}
