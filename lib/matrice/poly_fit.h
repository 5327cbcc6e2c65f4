// Least-squares polynomial fits and the polynomial helpers they use.
// Coefficients c[0..m-1], c[j] for x^j: m coefficients, order m - 1.
#ifndef QLN_POLY_FIT_H
#define QLN_POLY_FIT_H

#include "mat_types.h"

// Every fit works in u = (x - mean) / spread (scaled_abscissa.h), whatever
// the offset of x: the matrix, sums and solution are formed in u, the
// printed coefficients and errors are those of powers of x, and the fitted
// values are computed from the polynomial in u.
//
// Fits a polynomial of m coefficients to the n points (x[i], y[i]) through
// the normal equations (Eigen_Solve); prints the first m rows of the
// Vandermonde matrix of x and the coefficients with their standard errors
// ("+/- undefined" when no degree of freedom is left, fit_rules.h); y[0..n)
// receives the fitted values. Returns 1; 0 after a message, y untouched,
// when m < 1 or m > n. Prints no figure that is not finite: returns 0
// after "smoothing_poly: ... is not finite\n" when a printed power of an
// abscissa or a power of u (y untouched), a coefficient or an error is not.
// Returns 0 as well after Eigen_Solve's refusal when the normal equations
// cannot give the fit to the digits printed (normal_equations_hold), and
// after "smoothing_poly: a variance came out negative..." (y then holds
// what the solver left). Ends the program (status -1) when its storage
// cannot be had.
int smoothing_poly(int m, int n, vecteur x, vecteur y);
// The same fit solved by Householder QR; prints the same head, then the
// coefficients without errors. The same returns and refusals, but for the
// condition of the normal equations, which it does not solve.
int smoothing_poly0(int m, int n, vecteur x, vecteur y);
// The same fit through the normal equations of power sums, solved by
// Householder QR; prints the coefficients only (no head). The same
// returns, and 0 after a message when a coefficient is not finite or when
// those normal equations cannot give the fit to the digits printed
// (normal_equations_hold of the square root of their condition number).
int smoothing_poly1(int m, int n, vecteur x, vecteur y);

// c[0] + c[1] x + ... + c[m-1] x^(m-1) by Horner's rule; c[0] when m <= 1.
dReaL Horner(int m, vecteur c, dReaL x);
// x^k as a product of k factors; 1.0 when k <= 0.
dReaL expo_f(dReaL x, int k);
// V[i][j] = x[i]^j for i < n, j < m (V is n x m).
void Vandermonde_matrix(int n, int m, vecteur x, mat V);

#endif
