// Least-squares polynomial fits and the polynomial helpers they use.
// Coefficients c[0..m-1], c[j] for x^j: m coefficients, order m - 1.
#ifndef QLN_POLY_FIT_H
#define QLN_POLY_FIT_H

#include "mat_types.h"

// Fits a polynomial of m coefficients to the n points (x[i], y[i]) through
// the normal equations (Eigen_Solve); prints the head of the Vandermonde
// matrix and the coefficients with their standard errors; y[0..n) receives
// the fitted values. Returns 1; 0 after a message, y untouched, when m < 1
// or m > n. Prints no figure that is not finite: returns 0 after
// "smoothing_poly: ... is not finite\n" when a power of an abscissa (y
// untouched), a coefficient or an error is not (y then holds what the
// solver left). Ends the program (status -1) when its storage cannot be
// had.
int smoothing_poly(int m, int n, vecteur x, vecteur y);
// The same fit solved by Householder QR; prints the coefficients only.
// The same returns and refusals.
int smoothing_poly0(int m, int n, vecteur x, vecteur y);
// The same fit through the normal equations of power sums, solved by
// Householder QR; prints the coefficients only. The same returns, and 0
// after a message when a coefficient is not finite.
int smoothing_poly1(int m, int n, vecteur x, vecteur y);

// c[0] + c[1] x + ... + c[m-1] x^(m-1) by Horner's rule; c[0] when m <= 1.
dReaL Horner(int m, vecteur c, dReaL x);
// x^k as a product of k factors; 1.0 when k <= 0.
dReaL expo_f(dReaL x, int k);
// V[i][j] = x[i]^j for i < n, j < m (V is n x m).
void Vandermonde_matrix(int n, int m, vecteur x, mat V);

#endif
