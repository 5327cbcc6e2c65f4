/*
 * Decides whether a least-squares fit may print its figures and words its refusals. The normal
 * equations must have cond(A'A) = cond² times DBL_EPSILON within FIT_PRINTED_PRECISION. The
 * residual error, divided by n - 2, needs n > 2 and more equations than unknowns.
 */
#include "fit_rules.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

int normal_equations_hold(dReaL cond)
{
    // A nan fails both comparisons; cond * cond may overflow to inf, which
    // fails the second.
    return cond >= 1.0 && cond * cond * DBL_EPSILON <= FIT_PRINTED_PRECISION;
}

void say_normal_equations_fail(const char *who, dReaL cond)
{
    // cond² is the condition number of A'A, which is what the message prints. A non-finite square,
    // or cond below 1, is reported as singular instead.
    const dReaL normal = cond * cond;
    if (cond >= 1.0 && std::isfinite(normal))
        printf("%s: the normal equations are too badly conditioned for the digits printed "
               "(condition number %.1e, above %.1e): fit refused\n",
               who, normal, FIT_PRINTED_PRECISION / DBL_EPSILON);
    else
        printf("%s: the normal equations are singular: fit refused\n", who);
}

int errors_defined(int n, int m)
{
    // n > 2 keeps the n - 2 divisor of the residual error positive.
    return n > m && n > 2;
}

void say_errors_undefined(const char *who, int n, int m)
{
    printf("%s: %d equations for %d unknowns leave no degree of freedom: the residual error and "
           "the standard errors are undefined\n",
           who, n, m);
}
