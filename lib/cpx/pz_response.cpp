#include "pz_response.h"

#include <cmath>

dcpx dpz_response(double f, double A0, int nzeros, int npoles, const dcpx *zeros,
                  const dcpx *poles)
{
    const double pi = 4.0 * std::atan(1.0);
    const dcpx s = dcmplx(0.0, 2.0 * pi * f);
    dcpx P = dcmplx(1.0, 0.0);
    for (int k = 0; k < nzeros; k++)
        P = dmulC(P, dsubC(s, zeros[k]));
    for (int k = 0; k < npoles; k++)
        P = ddivC(P, dsubC(s, poles[k]));
    return dmulC(dcmplx(A0, 0.0), P);
}
