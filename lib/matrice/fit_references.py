#!/usr/bin/env python3
"""Exact least-squares references for the fit tests at any offset of X.

Every figure is the exact least-squares answer for the points as the tests
hold them (doubles, taken as exact rationals), solved with Python's
fractions; square roots and the final rounding to 17 digits through decimal
at 50 digits. Where NumPy is at hand (Debian's /usr/bin/python3 with
python3-numpy) the largest relative difference of its polyfit is printed
beside, at offsets 0 and 2000 (it grows with the offset, to some 2e-7 for
the cubic at 2000; at 1.3e9 polyfit is no reference at all).

    lib/matrice/fit_references.py          the figures of poly_fit_test.cpp,
                                            scaled_abscissa_test.cpp,
                                            pallow_program_test.cpp and
                                            morrit_program_test.cpp

The points:
- table: X = offset + k/2, k = 0..19, offsets 0, 2000, 1.3e9; Y the 20
  values of YS (sin(k/2) to 6 decimals); orders 1 to 3.
- pallow: X = 1308132750 + k, k = 0..999; Y = (2 k + (7919 k mod 601) - 300)
  / 1000 as the text epoch_y(k) gives it.
- shift: coefficients_in_x and errors_in_x on a fixed scaling.
"""
from decimal import Decimal, getcontext
from fractions import Fraction as F
import math

getcontext().prec = 50

YS = ["0.000000", "0.479426", "0.841471", "0.997495", "0.909297", "0.598472", "0.141120",
      "-0.350783", "-0.756802", "-0.977530", "-0.958924", "-0.705540", "-0.279415",
      "0.215120", "0.656987", "0.938000", "0.989358", "0.798487", "0.412118", "-0.075151"]


def solve(M, r):
    """Exact solution of the square system M c = r (Gauss-Jordan)."""
    n = len(r)
    A = [row[:] + [r[i]] for i, row in enumerate(M)]
    for i in range(n):
        p = next(k for k in range(i, n) if A[k][i] != 0)
        A[i], A[p] = A[p], A[i]
        for k in range(n):
            if k != i and A[k][i] != 0:
                f = A[k][i] / A[i][i]
                A[k] = [a - f * b for a, b in zip(A[k], A[i])]
    return [A[i][n] / A[i][i] for i in range(n)]


def inverse(M):
    n = len(M)
    cols = [solve(M, [F(int(i == j)) for i in range(n)]) for j in range(n)]
    return [[cols[j][i] for j in range(n)] for i in range(n)]


def sqrt(q):
    return Decimal(q.numerator).sqrt() / Decimal(q.denominator).sqrt() if q else Decimal(0)


def g17(v):
    """A Fraction or Decimal as the nearest double, in 17 digits."""
    d = Decimal(v.numerator) / Decimal(v.denominator) if isinstance(v, F) else v
    return "%.17g" % float(d)


def fit(xs, ys, m):
    """Exact coefficients c, errors (Eigen_Solve's sigma, n - 2 degrees of
    freedom) and fitted values of the least-squares polynomial of m
    coefficients."""
    X = [F(x) for x in xs]
    Y = [F(y) for y in ys]
    n = len(X)
    N = [[sum(x ** (i + j) for x in X) for j in range(m)] for i in range(m)]
    r = [sum(x ** i * y for x, y in zip(X, Y)) for i in range(m)]
    c = solve(N, r)
    f = [sum(c[j] * x ** j for j in range(m)) for x in X]
    var = sum((y - v) ** 2 for y, v in zip(Y, f)) / (n - 2)
    inv = inverse(N)
    return c, [sqrt(inv[k][k] * var) for k in range(m)], f, sqrt(var)


def table():
    print("// poly_fit_test.cpp: sigma, then the fitted values, per order (m = 2, 3, 4)")
    fitted = {}
    for m in (2, 3, 4):
        xs = [k / 2 for k in range(20)]
        c, e, f, s = fit(xs, [float(y) for y in YS], m)
        fitted[m] = f
        print("{%d, %s, {%s}}," % (m, g17(s), ", ".join(g17(v) for v in f)))
    print("// per offset and order: coefficients, then their errors")
    for off in (0.0, 2000.0, 1.3e9):
        xs = [off + k / 2 for k in range(20)]
        for m in (2, 3, 4):
            c, e, f, s = fit(xs, [float(y) for y in YS], m)
            assert f == fitted[m]  # the fitted values do not depend on the offset
            print("{%r, %d, {%s}, {%s}}," % (off, m, ", ".join(g17(v) for v in c),
                                             ", ".join(g17(v) for v in e)))
            try:
                import numpy as np
                if off < 1e6:
                    p = np.polyfit(xs, [float(y) for y in YS], m - 1)[::-1]
                    rel = max(abs(float(a) - b) / abs(float(a)) for a, b in zip(c, p))
                    print("//   numpy polyfit: largest relative difference %.1e" % rel)
            except ImportError:
                pass


def epoch_y(k):
    v = 2 * k + (7919 * k) % 601 - 300
    return ("-" if v < 0 else "") + "%d.%03d" % (abs(v) // 1000, abs(v) % 1000)


def pallow():
    xs = [1308132750.0 + k for k in range(1000)]
    ys = [float(epoch_y(k)) for k in range(1000)]
    c, e, f, s = fit(xs, ys, 2)
    print("// pallow_program_test.cpp: slope, its error, intercept, its error, sigma")
    print("{%s, %s, %s, %s, %s}" % (g17(c[1]), g17(e[1]), g17(c[0]), g17(e[0]), g17(s)))


def morrit():
    xs = [2000.0 + k / 2 for k in range(20)]
    c, e, f, s = fit(xs, [float(y) for y in YS], 4)
    print("// morrit_program_test.cpp: coefficients, errors, fitted values (years, order 3)")
    print("{%s}" % ", ".join(g17(v) for v in c))
    print("{%s}" % ", ".join(g17(v) for v in e))
    print("{%s}" % ", ".join(g17(v) for v in f))


def shift():
    # u = (x - 1.3e9) / 4, t = 3.25e8; a = the coefficients of (u + t)^3 as
    # doubles, so that c is nearly (0, 0, 0, 1/64): every lower coefficient
    # a cancellation of terms near 3.4e25.
    t = F(325000000)
    a = [F(float(t ** 3)), F(float(3 * t ** 2)), F(float(3 * t)), F(1)]
    c = [sum(a[j] * math.comb(j, k) * (-t) ** (j - k) for j in range(k, 4)) / 4 ** k
         for k in range(4)]
    print("// scaled_abscissa_test.cpp: coefficients_in_x of (u + t)^3")
    print("{%s}" % ", ".join(g17(v) for v in c))
    # errors_in_x: the covariance below (symmetric, positive definite).
    cov = [[F(4), F(1), F(-1, 2), F(1, 4)], [F(1), F(3), F(1, 2), F(-1, 8)],
           [F(-1, 2), F(1, 2), F(2), F(1, 4)], [F(1, 4), F(-1, 8), F(1, 4), F(1)]]
    err = []
    for k in range(4):
        w = [F(0)] * k + [math.comb(j, k) * (-t) ** (j - k) / 4 ** k for j in range(k, 4)]
        err.append(sqrt(sum(w[i] * cov[i][j] * w[j] for i in range(4) for j in range(4))))
    print("// errors_in_x of that covariance")
    print("{%s}" % ", ".join(g17(v) for v in err))


if __name__ == "__main__":
    table()
    pallow()
    morrit()
    shift()
