// Transfer function of an instrument given by its normalisation factor,
// zeros and poles, evaluated as the response readers of the programs need.
#ifndef QLN_PZ_RESPONSE_H
#define QLN_PZ_RESPONSE_H

#include "dcomplex.h"

// H(f) = A0 prod(s - z) / prod(s - p), s = 2 pi i f (f in Hz, zeros and
// poles in rad/s), the factors applied in table order. A pole at s itself
// prints the division's message and makes H zero.
dcpx dpz_response(double f, double A0, int nzeros, int npoles, const dcpx *zeros,
                  const dcpx *poles);

#endif
