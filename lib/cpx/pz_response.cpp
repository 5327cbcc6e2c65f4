#include "pz_response.h"

#include <cmath>

#include "cpx_rules.h"

dcpx dpz_response(double f, double A0, int nzeros, int npoles, const dcpx *zeros,
                  const dcpx *poles)
{
    const double pi = 4.0 * std::atan(1.0);
    // The library's own complex rules, inlined: evaluated at every
    // frequency bin of every window.
    using cpx_rules::div;
    using cpx_rules::mul;
    using cpx_rules::sub;
    const dcpx s = dcpx{0.0, 2.0 * pi * f};
    dcpx P = dcpx{1.0, 0.0};
    for (int k = 0; k < nzeros; k++)
        P = mul(P, sub(s, zeros[k]));
    for (int k = 0; k < npoles; k++)
        P = div(P, sub(s, poles[k]));
    return mul(dcpx{A0, 0.0}, P);
}
