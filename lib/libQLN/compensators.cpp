/*
 * Two compensators each build one IIR section from the corner frequencies and hand it to iir_once,
 * which filters x in place; both use the same failure message.
 */
#include "compensators.h"

#include <cmath>

#include "iir_section.h"

namespace {

const char kMessage[] = " insufficient  space for calloc in compensateur !\n";

} // namespace

int QLN_compensateur_2(int start, int end, int npts, double f1, double f2, double dt, float x[])
{
    const double h = 0.7071067811865475;
    const double W1 = 2 * M_PI * f1 * dt, W2 = 2 * M_PI * f2 * dt;
    // D, the constant term of the denominator, divides every coefficient so that the denominator's
    // leading coefficient is 1; b1 and b2 hold its other coefficients negated.
    const double D = 1 + h * W1 + 0.25 * W1 * W1;
    iir_section s;
    s.a0 = (1 + h * W2 + 0.25 * W2 * W2) / D;
    s.a1 = (0.5 * W2 * W2 - 2) / D;
    s.a2 = (1 - h * W2 + 0.25 * W2 * W2) / D;
    s.b1 = -(0.5 * W1 * W1 - 2) / D;
    s.b2 = -(1 - h * W1 + 0.25 * W1 * W1) / D;
    return iir_once(start, end, npts, x, 2, kMessage, s, true);
}

int QLN_compensateur_1(int start, int end, int npts, double f1, double f2, double dt, float x[])
{
    const double W1 = 2 * M_PI * f1 * dt, W2 = 2 * M_PI * f2 * dt;
    // Value-initialised so that a2 and b2 stay 0 for this first-order section.
    iir_section s{};
    s.b1 = (2 - W1) / (W1 + 2);
    // Equal corners give a0 = 1 and a1 = -b1.
    s.a0 = (W2 + 2) / (W1 + 2);
    s.a1 = (W2 - 2) / (W1 + 2);
    return iir_once(start, end, npts, x, 1, kMessage, s, false);
}
