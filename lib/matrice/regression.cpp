#include "regression.h"

#include <cmath>
#include <cstdio>

#include "mat_print.h"

void linear_reg(int n, vecteur x, vecteur y, dReaL *A, dReaL *B, dReaL *errA, dReaL *errB)
{
    dReaL sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < n; i++) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    const dReaL dn = n;
    const dReaL D = sxx - sx * sx / dn;
    *A = (sxy - sx * sy / dn) / D;
    *B = sy / dn - (*A) * sx / dn;
    dReaL ssr = 0.0;
    for (int i = 0; i < n; i++)
        ssr += pow(y[i] - ((*A) * x[i] + *B), 2.0);
    const dReaL sigma = sqrt(ssr / static_cast<dReaL>(n - 2));
    *errB = sqrt(sxx / (dn * D)) * sigma;
    *errA = sigma / sqrt(D);
    const dReaL fit[5] = {*A, *B, sigma, *errA, *errB};
    if (!finite_to_print("linear_reg", "the fit", 5, fit))
        return;
    printf("Residual error on linear regression  : %f\n", sigma);
    printf("Error on A: %f  error B: %f\n", *errA, *errB);
}
