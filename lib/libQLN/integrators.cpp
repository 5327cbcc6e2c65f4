/*
 * Builds first-order recursive sections that integrate or differentiate, and runs each one once
 * over x through iir_once, whose result each routine returns. The calibrated routines set a
 * reference angle theta0 = 2 pi nu0 dt and pick a gain factor so that the section's magnitude
 * there equals the ideal operator's. integrator_reference supplies nu0 and c1 for the integrators,
 * and the two constants below serve the derivators. The trapezoid section is left uncalibrated.
 */
#include "integrators.h"

#include <cmath>
#include <cstdio>

#include "iir_section.h"

namespace {

// Reference frequency nu0 of the calibrated integrators and the gain
// c1 = 1/(2 pi nu0) of an ideal integrator there; the last rule that
// applies wins.
void integrator_reference(double dt, double *nu0, double *c1)
{
    // Example: dt 0.1 gives fs 10, so no rule fires and nu0 stays 1. dt 0.25 (fs 4) gives 0.05. dt
    // 10 takes the second rule and is then overridden by the third, so that rule must stay last.
    const double fs = 1 / dt;
    *nu0 = 1.0;
    *c1 = 1 / (2 * M_PI);
    if (fs >= 50) {
        *nu0 = 1.0;
        *c1 = 1 / (2 * M_PI);
    }
    if (fs <= 5) {
        *nu0 = 0.05;
        *c1 = 20 / (2 * M_PI);
    }
    if (dt == 10.0) {
        *nu0 = 0.025;
        *c1 = 40 / (2 * M_PI);
    }
}

// Derivators are calibrated at 0.05 Hz, where an ideal one has gain
// c1 = 2 pi / 20.
const double kDerivatorNu0 = 0.05;
const double kDerivatorC1 = 2 * M_PI / 20;

// sqrt(p² + m² + 2 q cos theta0) of the first-order sections with the
// prewarped corner w: p = w + 1, m = w - 1, q = w² - 1.
double corner_term(double w, double theta0)
{
    const double p = w + 1, m = w - 1, q = w * w - 1;
    return std::sqrt(p * p + m * m + 2 * q * std::cos(theta0));
}

} // namespace

int QLN_rectang_integrator(int start, int end, int npts, double dt, float x[])
{
    double nu0, c1;
    integrator_reference(dt, &nu0, &c1);
    const double theta0 = 2 * M_PI * nu0 * dt;
    // With the recurrence y[i+1] = y[i] + dt alfa x[i+1], the gain at theta0 is dt alfa / sqrt(2 -
    // 2 cos theta0), so this alfa makes it exactly c1.
    const double alfa = (c1 / dt) * std::sqrt(2 - 2 * std::cos(theta0));
    printf("integrator_rectang. nu0: %f c1:%f alfa:%f \n", nu0, c1, alfa);
    iir_section s{};
    s.b1 = 1;
    s.a0 = dt * alfa;
    return iir_once(start, end, npts, x, 1, " insufficient  space for calloc in integrator rectang. !\n", s, false);
}

int QLN_integrator_Fc(int start, int end, int npts, double fc, double dt, float x[])
{
    double nu0, c1;
    integrator_reference(dt, &nu0, &c1);
    const double theta0 = 2 * M_PI * nu0 * dt;
    const double w = std::tan(M_PI * fc * dt);
    printf(" dt: %f dFc:%f\n", dt, fc);
    // The section's gain at theta0 is alfa w sqrt(2 + 2 cos theta0) / corner_term(w, theta0), and
    // this alfa cancels everything but c1.
    const double alfa = (c1 / w) * corner_term(w, theta0) / std::sqrt(2 + 2 * std::cos(theta0));
    printf("integrator_1 nu0: %f c1:%f alfa:%f \n", nu0, c1, alfa);
    iir_section s{};
    s.b1 = (1 - w) / (1 + w);
    s.a0 = s.a1 = alfa * w / (1 + w);
    return iir_once(start, end, npts, x, 1, " insufficient  space for calloc in integrator_1 !\n", s, false);
}

int QLN_trapez_Integrator(int start, int end, int npts, double dt, float x[])
{
    iir_section s{};
    s.b1 = 1;
    // On a constant 1 with dt 1, each step adds half of 1 + 1, so the range after its first sample
    // becomes a ramp.
    s.a0 = s.a1 = dt / 2;
    return iir_once(start, end, npts, x, 1, " pb to alloc in integrator trapez", s, false);
}

int QLN_rectang_derivator(int start, int end, int npts, double dt, float x[])
{
    const double theta0 = 2 * M_PI * kDerivatorNu0 * dt;
    // The difference (g/dt)(1 - z^-1) has gain (g/dt) sqrt(2 - 2 cos theta0) at theta0, and this g
    // sets that gain to kDerivatorC1.
    const double g = kDerivatorC1 * dt / std::sqrt(2 - 2 * std::cos(theta0));
    iir_section s{};
    s.a0 = g / dt;
    s.a1 = -g / dt;
    return iir_once(start, end, npts, x, 1, " insufficient  space for calloc in derivator ", s, false);
}

int QLN_derivator_dFc(double fc, int start, int end, int npts, double dt, float x[])
{
    const double theta0 = 2 * M_PI * kDerivatorNu0 * dt;
    const double w = std::tan(M_PI * fc * dt);
    // The gain at theta0 is alfa sqrt(2 - 2 cos theta0) / corner_term, since the feedback
    // magnitude is corner_term/(1 + w); this alfa makes it kDerivatorC1.
    const double alfa = kDerivatorC1 * corner_term(w, theta0) / std::sqrt(2 - 2 * std::cos(theta0));
    iir_section s{};
    s.b1 = (1 - w) / (1 + w);
    s.a0 = alfa / (1 + w);
    s.a1 = -alfa / (1 + w);
    return iir_once(start, end, npts, x, 1, " insufficient  space for calloc in derivateur_dFc \n", s, false);
}
