/*
 * Builds one second-order recursive section per filter and hands it to iir_once or iir_run to
 * filter x[start..end) in place: coefficients from a prewarped bilinear transform for the
 * low-pass, from zero and pole placement for the notch and pole/pedestal.
 */
#include "second_order_filters.h"

#include <cmath>
#include <cstdio>

#include "iir_section.h"

namespace {

// order/2 passes of one section, the first two samples passed through.
int repeat_section(int start, int end, int npts, int order, const iir_section &s, float x[], const char *message)
{
    // The lambda ignores its pass index, so each pass reuses s; order 1 gives no pass and leaves x
    // unchanged.
    return iir_run(start, end, npts, x, 2, message, order / 2, true, [&](int) { return s; });
}

} // namespace

int QLN_Tavrel_low_pass(int start, int end, int npts, double fc, double d, double e, double dt, float x[])
{
    // tan prewarps the cutoff so that the bilinear map lands it exactly at fc.
    const double w = std::tan(M_PI * fc * dt);
    const double D = 1 + 2 * d * w + w * w;
    iir_section s;
    s.b1 = (2 - 2 * w * w) / D;
    s.b2 = -(1 - 2 * d * w + w * w) / D;
    // Unity gain at zero frequency: a0+a1+a2 and 1-b1-b2 both equal 4w²/D.
    s.a0 = s.a2 = (w * w + e) / D;
    s.a1 = (2 * w * w - 2 * e) / D;
    return iir_once(start, end, npts, x, 2, " insufficient  space for calloc in Tavrel!\n", s, true);
}

int QLN_call_Tavrel_low_pass(int start, int end, int npts, double dt, float x[])
{
    if (!QLN_Tavrel_low_pass(start, end, npts, 1 / (2 * M_PI * 2.49), 2 * (1 - 0.62), 0.15, dt, x))
        return 0;
    return QLN_Tavrel_low_pass(start, end, npts, 1 / (2 * M_PI * 1.74), 2 * (1 - 0.91), 0, dt, x);
}

int QLN_rejecteur(int start, int end, int npts, int order, double f0, double dt, float x[])
{
    const double theta = 2 * M_PI * f0 * dt, r = 0.99;
    iir_section s;
    s.a0 = s.a2 = 1;
    s.a1 = -2 * std::cos(theta);
    s.b1 = 2 * r * std::cos(theta);
    s.b2 = -r * r;
    return repeat_section(start, end, npts, order, s, x, " insufficient  space for calloc in rejecteur ");
}

int QLN_PolePedestal(int start, int end, int npts, int order, double fc, double dt, float x[])
{
    // fc 2 Hz, dt 0.01: l0 0.02, zeros at radius 0.998, poles at 0.9996.
    const double l0 = fc * dt, eps = l0 * l0;
    const double ro0 = 1 - 5 * eps, ro1 = 1 - eps, theta = 2 * M_PI * l0;
    iir_section s;
    s.a0 = 1;
    s.a1 = -2 * ro0 * std::cos(theta);
    s.a2 = ro0 * ro0;
    s.b1 = 2 * ro1 * std::cos(theta);
    s.b2 = -ro1 * ro1;
    printf("dFc :%f l0:%f epsi:%f  ro0:%f ro1:%f n1:%f n2:%f d1:%f d2:%f\n", fc, l0, eps, ro0, ro1, s.a1, s.a2, s.b1,
           s.b2);
    return repeat_section(start, end, npts, order, s, x, "problem  alloc in pole/pdstal ");
}
