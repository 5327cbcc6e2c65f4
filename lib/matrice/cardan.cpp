// Real roots of a cubic by Cardan's formula.
#include "cardan.h"

#include <cmath>
#include <cstdio>

namespace {

const dReaL PI = 3.141592653589793;
// Below this magnitude the discriminant counts as zero: the characteristic
// cubic of a symmetric matrix has three real roots, whatever rounding says.
const dReaL DELTA_ZERO = 30.0;

} // namespace

dReaL QLN_Cardan_sgn(dReaL x)
{
    if (x < 0.0)
        return -1.0;
    if (x > 0.0)
        return 1.0;
    return 0.0;
}

dReaL QLN_Cardan_round(dReaL x)
{
    return QLN_Cardan_sgn(x) * floor(fabs(x) * 1e10 + 0.5) / 1e10;
}

dReaL QLN_Cardan_uv(dReaL sign, dReaL delta, dReaL q)
{
    const dReaL t = q / (-2.0) + sign * sqrt(delta);
    return QLN_Cardan_sgn(t) * pow(fabs(t), 0.3333333333333333);
}

dReaL QLN_Horner3(dReaL c0, dReaL c1, dReaL c2, dReaL c3, dReaL x)
{
    return ((x * c3 + c2) * x + c1) * x + c0;
}

void QLN_Cardan_eigen_val(dReaL a, dReaL b, dReaL c, dReaL d, dReaL roots[3])
{
    roots[0] = roots[1] = roots[2] = 0.0;
    // x = t + s0 reduces the cubic to t^3 + p t + q = 0.
    const dReaL s0 = b / (-3.0) / a;
    dReaL p = c / a - b * b / 3.0 / a / a;
    const dReaL q = 2.0 * b * b * b / a / a / a / 27.0 + d / a - b * c / 3.0 / a / a;
    dReaL delta = q * q / 4.0 + p * p * p / 27.0;
    if (fabs(p) < 1e-12)
        p = 0.0;
    if (fabs(delta) < DELTA_ZERO)
        delta = 0.0;
    printf("Cardan ----------------------------\n");
    printf(" b/3a: %f  p: %f  q:%f delta:%f\n", b / 3.0 / a, p, q, delta);
    if (delta > 0.0) {
        const dReaL u = QLN_Cardan_uv(1.0, delta, q);
        const dReaL v = QLN_Cardan_uv(-1.0, delta, q);
        roots[0] = QLN_Cardan_round(v + u + s0);
        printf("x unique, x = %f\n", roots[0]);
    } else {
        dReaL w = 0.0;
        if (p != 0.0) {
            w = (q / (-2.0)) / sqrt(-p * p * p / 27.0);
            if (fabs(w) > 1.0)
                w = QLN_Cardan_sgn(w);
        }
        const dReaL theta = (w == 1.0) ? -PI * (w - 1.0) / 2.0 : acos(w);
        const dReaL r = sqrt(p / (-3.0));
        for (int k = 0; k < 3; k++)
            roots[k] = QLN_Cardan_round(cos((2.0 * k * PI + theta) / 3.0) * 2.0 * r + s0);
        printf("x1=%f\n x2=%f\n x3=%f\n", roots[0], roots[1], roots[2]);
    }
    printf("----------------------------------------\n");
}
