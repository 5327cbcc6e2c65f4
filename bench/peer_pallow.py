#!/usr/bin/env python3
"""NumPy peer of pallow for bench/tools-vs-numpy.sh: reads the two-column
file named by its argument once and writes the lines that pallow writes
(regression, normal equations, order-1 polynomial, singular values,
Householder QR), each figure from NumPy's own routines, in x shifted by its
mean and divided by its spread as pallow works. Well-formed files
only; standard input is not read (pallow's pauses return at once)."""
import math
import sys

import numpy as np


def print_vect(out, v):
    out.append("".join(" %1.5e " % a for a in v) + "\n")


def main():
    path = sys.argv[1]
    x, y = np.loadtxt(path, dtype=float, unpack=True, ndmin=2)
    n = x.size
    out = []
    read_lines = " read data in %s\n%d points read in %s\n" % (path, n, path)
    out.append("%d points read in %s\n" % (n, path) + read_lines)

    # Every fit works in u = (x - mean) / spread, the spread the power of two
    # nearest the standard deviation, and gives its line in x.
    mean = x.mean()
    m, e = math.frexp(x.std())
    e = e - 1 if m < math.sqrt(0.5) else e
    spread = 2.0 ** e
    u = (x - mean) / spread
    t = mean / spread

    su, sy, suy, suu = u.sum(), y.sum(), u @ y, u @ u
    d = suu - su * su / n
    a = (suy - su * sy / n) / d
    b = sy / n - a * su / n
    sigma = np.sqrt(np.sum((y - (a * u + b)) ** 2) / (n - 2))
    err_a = sigma / np.sqrt(d) / spread
    err_b = np.sqrt((suu + 2 * t * su + n * t * t) / (n * d)) * sigma
    a, b = a / spread, b - a * t
    out.append("Residual error on linear regression  : %f\n" % sigma)
    out.append("Error on A: %f  error B: %f\n" % (err_a, err_b))
    out.append("linear regression:  Y = %f X (+/- %f) +  %f (+/- %f) \n" % (a, err_a, b, err_b))

    # Normal equations through the eigen decomposition of A'A, A = [u 1];
    # the errors in x through the covariance.
    A = np.column_stack((u, np.ones(n)))
    lam, V = np.linalg.eigh(A.T @ A)
    inv = (V / lam) @ V.T
    s = inv @ (A.T @ y)
    res = np.sqrt(np.sum((y - A @ s) ** 2) / (n - 2.0))
    cov = inv * res * res
    err = [np.sqrt(cov[0, 0]) / spread,
           np.sqrt(cov[1, 1] - 2 * t * cov[0, 1] + t * t * cov[0, 0])]
    s = [s[0] / spread, s[1] - s[0] * t]
    out.append("Residual error on regression : %f\n solution Eigen_Solve \n" % res)
    out.append("%f +/- %f\n%f +/- %f\n" % (s[0], err[0], s[1], err[1]))
    cond = np.sqrt(lam.max() / lam.min())
    out.append(" cond nber Eigen_Solve AtA : %1.2E\n\n" % cond)

    # Order-1 polynomial: the head of the Vandermonde matrix [1 x] printed.
    out.append(read_lines + "compute best fit polynomial order : 1 on %d pts \n vandermonde \n" % n)
    last = abs(x[1])
    form = " %+1.3E " if last > 10000.0 or last < 0.0001 else " %+9.5f "
    out.append("".join((form % 1.0) + (form % x[i]) + "\n" for i in range(2)) + "\n")
    out.append("Residual error on regression : %f\nPolynomial coefficients: \n" % res)
    out.append("A0: %g +/- %g\nA1: %g +/- %g\n\n\n" % (s[1], err[1], s[0], err[0]))

    # Singular values and the pseudo-inverse.
    out.append(read_lines)
    U, sv, Vt = np.linalg.svd(A, full_matrices=False)
    rank = int(np.sum(sv >= 1e-18))
    out.append(" Rank of A: %d\n singular values: \n" % rank)
    print_vect(out, sv)
    s = Vt.T @ ((U.T @ y) / sv)
    s = [s[0] / spread, s[1] - s[0] * t]
    out.append(" solution SVD4_Solve \n")
    print_vect(out, s)
    cond = sv[0] / sv[rank - 1]
    out.append(" cond nber Eigen_Solve AtA : %1.2E sqrt: %1.2E\n\n" % (cond * cond, cond))

    # Householder QR.
    out.append(read_lines)
    Q, R = np.linalg.qr(A)
    s = np.linalg.solve(R, Q.T @ y)
    s = [s[0] / spread, s[1] - s[0] * t]
    out.append(" solution QR_Golub\n")
    print_vect(out, s)
    out.append(" fin\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
