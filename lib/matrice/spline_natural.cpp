// Natural cubic spline in polynomial-coefficient form, for irregularly
// sampled points.
#include <cmath>

#include "mat_scratch.h"
#include "splines.h"

dReaL Horner_4(dReaL a, dReaL b, dReaL c, dReaL d, dReaL u)
{
    return ((u * d + c) * u + b) * u + a;
}

int QLN_over_samp_non_regular(int n, int nout, dReaL dt, vecteur x, vecteur y, vecteur xo,
                              vecteur yo)
{
    if (n < 3)
        return -1;
    // Per interval j < n-1: h, s (slope), b, d; per point: c; per row of
    // the tridiagonal system r < n-2: g, z.
    scratch_vect store(alloc_vect(7 * n));
    if (!store)
        return -1;
    vecteur h = store.get(), s = h + n, b = s + n, d = b + n, c = d + n, g = c + n, z = g + n;
    for (int j = 0; j < n - 1; j++) {
        h[j] = x[j + 1] - x[j];
        s[j] = (fabs(h[j]) <= 1e-18) ? 0.0 : (y[j + 1] - y[j]) / h[j];
    }
    // Natural ends c[0] = c[n-1] = 0; row r is the equation of point r + 1.
    for (int r = 0; r < n - 2; r++) {
        const dReaL super = (r < n - 3) ? h[r + 1] : 0.0;
        const dReaL rhs = 3.0 * (s[r + 1] - s[r]);
        const dReaL diag = 2.0 * (h[r] + h[r + 1]);
        const dReaL m = (r == 0) ? diag : diag - h[r] * g[r - 1];
        g[r] = super / m;
        z[r] = (r == 0) ? rhs / m : (rhs - h[r] * z[r - 1]) / m;
    }
    c[0] = 0.0;
    c[n - 1] = 0.0;
    c[n - 2] = z[n - 3];
    for (int r = n - 4; r >= 0; r--)
        c[r + 1] = z[r] - g[r] * c[r + 2];
    for (int j = 0; j < n - 1; j++) {
        b[j] = s[j] - h[j] * (2.0 * c[j] + c[j + 1]) / 3.0;
        d[j] = (c[j + 1] - c[j]) / (3.0 * h[j]);
    }
    // The interval of t: the first i in 1..n-2 with x[i] > t gives j = i - 1,
    // else j = n - 2. With x increasing and t growing, that i never moves
    // back, so the search goes on from where it stopped for the previous t.
    bool increasing = dt > 0;
    for (int i = 1; i < n && increasing; i++)
        increasing = x[i] > x[i - 1];
    int first = 1;
    for (int k = 0; k < nout; k++) {
        const dReaL t = x[0] + k * dt;
        xo[k] = t;
        int i = increasing ? first : 1;
        while (i <= n - 2 && !(x[i] > t))
            i++;
        first = i;
        const int j = (i <= n - 2) ? i - 1 : n - 2;
        yo[k] = Horner_4(y[j], b[j], c[j], d[j], t - x[j]);
    }
    return 1;
}
