/*
 * Double-precision complex arithmetic: each function forwards to the cpx_rules template for dcpx,
 * where storing a double component loses nothing, and printdcpx writes an array to standard
 * output.
 */
#include "dcomplex.h"

#include <cstdio>

#include "cpx_rules.h"

using namespace cpx_rules;

double dmodC(dcpx z) { return mod(z); }
double dmod2C(dcpx z) { return mod2(z); }
double dargC(dcpx z) { return arg(z); }
dcpx dconC(dcpx z) { return con(z); }
dcpx dinvC(dcpx z) { return inv(z); }
dcpx daddC(dcpx a, dcpx b) { return add(a, b); }
dcpx dsubC(dcpx a, dcpx b) { return sub(a, b); }
dcpx dmulC(dcpx a, dcpx b) { return mul(a, b); }
dcpx ddivC(dcpx a, dcpx b) { return div(a, b); }
dcpx dmulScal(dcpx z, double s) { return mul_scal(z, s); }
dcpx ddivScal(dcpx z, double s) { return div_scal(z, s, "Total Fatal Error : Float is Null \n"); }
dcpx dexpScal(double angle) { return exp_scal<dcpx>(angle); }
dcpx dcmplx(double re, double im) { return dcpx{re, im}; }

void printdcpx(int n, dcpx *v)
{
    // With n <= 0 only this header line is printed and v is never read.
    printf(" dim : %d \n", n);
    for (int i = 0; i < n; i++)
        printf(" re : %1.2E - im : %1.2E \n", v[i].re, v[i].im);
}
