// Complex arithmetic on floats. Each component is formed in double and
// rounded to float once, when it is stored. Operands and results are values.
#ifndef QLN_FCOMPLEX_H
#define QLN_FCOMPLEX_H

#include "cpx_types.h"

// Modulus: square root of re² + im² taken in double, rounded to float.
float modC(cpx z);
// Squared modulus re² + im², rounded to float.
float mod2C(cpx z);
// Argument atan2(im, re) in radians; 0 when the modulus is exactly 0.
float argC(cpx z);
// Conjugate (re, -im); a zero imaginary part becomes -0.
cpx conC(cpx z);
// Reciprocal conj(z)/|z|². When re² + im² rounds to 0 in float, prints
// "Total Fatal Error : Complex Module is Null " and returns z unchanged.
cpx invC(cpx z);
// Sum a + b.
cpx addC(cpx a, cpx b);
// Difference a - b.
cpx subC(cpx a, cpx b);
// Product a·b.
cpx mulC(cpx a, cpx b);
// Quotient a/b as mulC(a, invC(b)); a zero b prints invC's message and
// gives the product a·b (zero).
cpx divC(cpx a, cpx b);
// (re·s, im·s).
cpx mulScal(cpx z, float s);
// z multiplied by 1/s rounded to float. s == 0 (a double argument is
// rounded to float first, so one that underflows counts) prints "Total
// Fatal Error : Float is Null in complex DivScal " and ends the process
// with status -1.
cpx divScal(cpx z, float s);
// Unit complex number (cos angle, sin angle), formed in double.
cpx expScal(float angle);

#endif
