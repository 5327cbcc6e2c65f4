// Complex arithmetic on doubles. Operands and results are values; nothing
// is allocated. Messages go to standard output.
#ifndef QLN_DCOMPLEX_H
#define QLN_DCOMPLEX_H

#include "cpx_types.h"

// Modulus sqrt(re² + im²) of z.
double dmodC(dcpx z);
// Squared modulus re² + im² of z.
double dmod2C(dcpx z);
// Argument atan2(im, re) of z in radians; 0 when the modulus is exactly 0.
double dargC(dcpx z);
// Conjugate (re, -im); a zero imaginary part becomes -0.
dcpx dconC(dcpx z);
// Reciprocal conj(z)/|z|². A zero squared modulus prints
// "Total Fatal Error : Complex Module is Null " and returns z unchanged.
dcpx dinvC(dcpx z);
// Sum a + b.
dcpx daddC(dcpx a, dcpx b);
// Difference a - b.
dcpx dsubC(dcpx a, dcpx b);
// Product a·b.
dcpx dmulC(dcpx a, dcpx b);
// Quotient a/b as dmulC(a, dinvC(b)); a zero b prints dinvC's message and
// gives the product a·b (zero).
dcpx ddivC(dcpx a, dcpx b);
// (re·s, im·s).
dcpx dmulScal(dcpx z, double s);
// z multiplied by 1/s. s == 0 prints "Total Fatal Error : Float is Null "
// and ends the process with status -1.
dcpx ddivScal(dcpx z, double s);
// Unit complex number (cos angle, sin angle).
dcpx dexpScal(double angle);
// The value (re, im).
dcpx dcmplx(double re, double im);
// Prints " dim : n", then one " re : ... - im : ... " line per element of
// v[0..n) on standard output.
void printdcpx(int n, dcpx *v);

#endif
