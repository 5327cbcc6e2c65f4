/*
 * Butterworth filters as cascades of second-order sections: section gives the bilinear
 * coefficients at the prewarped corner, and butterworth hands order/2 of them, built on demand by
 * index, to iir_run, which filters x in place.
 */
#include "butterworth.h"

#include <cmath>

#include "iir_section.h"

namespace {

// Section k (1-based) of an order-n Butterworth filter at the prewarped
// corner w = tan(pi fc dt).
iir_section section(int k, int order, double w, bool low)
{
    // c is cos((2k - 1) pi / (2n)) for pole pair k; for order 2, k = 1 gives c = cos(pi/4), about
    // 0.707.
    const double c = std::cos((2 * k - 1) * M_PI / (2.0 * order));
    const double D = 1 + 2 * c * w + w * w;
    iir_section s;
    s.b1 = (2 - 2 * w * w) / D;
    s.b2 = -(1 - 2 * c * w + w * w) / D;
    if (low) {
        // Low-pass numerator coefficients stand in the ratio 1:2:1; the high-pass ones below are
        // 1, -2, 1, summing to zero.
        s.a0 = s.a2 = w * w / D;
        s.a1 = 2 * w * w / D;
    } else {
        s.a0 = s.a2 = 1 / D;
        s.a1 = -2 / D;
    }
    return s;
}

int butterworth(int start, int end, int npts, int order, double fc, double dt, float x[], bool low,
                const char *message)
{
    const double wc = std::tan(M_PI * fc * dt);
    return iir_run(start, end, npts, x, 0, message, order / 2, true,
                   [&](int k) { return section(k, order, wc, low); });
}

} // namespace

int QLN_low_pass(int start, int end, int npts, int order, double fc, double dt, float x[])
{
    return butterworth(start, end, npts, order, fc, dt, x, true,
                       " insufficient  space for calloc in QLN_passe_bas !\n");
}

int QLN_high_pass(int start, int end, int npts, int order, double fc, double dt, float x[])
{
    return butterworth(start, end, npts, order, fc, dt, x, false, " insufficient  space for calloc in passe_haut");
}
