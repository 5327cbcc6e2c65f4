// Cubic spline in second-derivative form, with clamped or natural ends.
#include <cstdio>
#include <cstdlib>

#include "mat_scratch.h"
#include "splines.h"

namespace {

// Scratch the spline cannot do without: the program ends when it cannot be had.
scratch_vect spline_storage(int n)
{
    scratch_vect v(alloc_vect(n));
    // A null scratch ends the program with status -1 after the message, so callers never get a
    // null work vector.
    if (!v) {
        printf("pb to alloc\n");
        exit(-1);
    }
    return v;
}

} // namespace

// The forward sweep leaves in y2[i] the elimination factor of row i of the tridiagonal system and
// in w[i] its reduced right side; the back-substitution then overwrites y2 with the second
// derivatives, from last down to 0.
void QLN_spline_deriv_2nd_Order(int last, vecteur x, vecteur y, dReaL yp1, dReaL ypn,
                                vecteur y2)
{
    // A negative last writes nothing.
    if (last < 1) {
        if (last == 0)
            y2[0] = 0.0;
        return;
    }
    scratch_vect work = spline_storage(last + 1);
    vecteur w = work.get();
    // Only a slope above 1e16 makes the start natural; -2e16 still clamps it.
    if (yp1 > 1e16) {
        y2[0] = 0.0;
        w[0] = 0.0;
    } else {
        y2[0] = -0.5;
        w[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
    }
    for (int i = 1; i < last; i++) {
        const dReaL sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const dReaL p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        w[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        w[i] = (6.0 * w[i] / (x[i + 1] - x[i - 1]) - sig * w[i - 1]) / p;
    }
    // With q = v = 0 the natural end gives y2[last] = 0 whatever w holds.
    dReaL q = 0.0, v = 0.0;
    if (!(ypn > 1e16)) {
        const dReaL h = x[last] - x[last - 1];
        q = 0.5;
        v = (3.0 / h) * (ypn - (y[last] - y[last - 1]) / h);
    }
    y2[last] = (v - q * w[last - 1]) / (q * y2[last - 1] + 1.0);
    for (int k = last - 1; k >= 0; k--)
        y2[k] = y2[k] * y2[k + 1] + w[k];
}

dReaL QLN_spline_base(int last, vecteur x, vecteur y, vecteur y2, dReaL t)
{
    // Bisection keeps x[klo] <= t < x[khi] inside the range; outside it stops at the first or last
    // interval, which is then extrapolated.
    int klo = 0, khi = last;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (x[k] > t)
            khi = k;
        else
            klo = k;
    }
    const dReaL h = x[khi] - x[klo];
    if (h == 0.0) {
        printf("curdonol: big problem \n");
        fflush(stdout);
        getchar();
        return 0.0;
    }
    // A + B = 1: with x[klo] = 0, x[khi] = 2 and t = 0.5, A = 0.75 and B = 0.25; at t = x[klo] the
    // cubic terms vanish and y[klo] comes back.
    const dReaL A = (x[khi] - t) / h;
    const dReaL B = (t - x[klo]) / h;
    return A * y[klo] + B * y[khi] +
           ((A * A * A - A) * y2[klo] + (B * B * B - B) * y2[khi]) * (h * h) / 6.0;
}

void QLN_curdonol(int i0, int i1, int nout, dReaL dt, vecteur x, vecteur y, vecteur xo,
                  vecteur yo)
{
    const int L = i1 - i0;
    if (L < 1) {
        // One point: no interval to take a slope from.
        for (int k = i0; k < nout; k++) {
            xo[k] = k * dt + x[0];
            yo[k] = y[0];
        }
        return;
    }
    scratch_vect y2 = spline_storage(L + 1);
    // Chord slopes: points on a straight line get all second derivatives 0.
    const dReaL yp1 = (y[i0] - y[i0 + 1]) / (x[i0] - x[i0 + 1]);
    const dReaL ypn = (y[i1] - y[i1 - 1]) / (x[i1] - x[i1 - 1]);
    QLN_spline_deriv_2nd_Order(L, x, y, yp1, ypn, y2.get());
    for (int k = i0; k < nout; k++) {
        const dReaL t = k * dt + x[0];
        xo[k] = t;
        yo[k] = QLN_spline_base(L, x, y, y2.get(), t);
    }
}
