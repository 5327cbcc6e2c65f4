/*
 * Accepts between 1 and n unknowns for n equations; otherwise prints a refusal naming the caller
 * and returns 0.
 */
#include <cstdio>

#include "least_squares.h"

int lsq_dims_ok(const char *who, int n, int m)
{
    if (m >= 1 && m <= n)
        return 1;
    printf("%s: cannot solve for %d unknowns with %d equations\n", who, m, n);
    return 0;
}
