/*
 * Float complex arithmetic through the cpx_rules templates shared with the double family, so
 * components are computed in double and rounded to float once.
 */
#include "fcomplex.h"

#include "cpx_rules.h"

using namespace cpx_rules;

float modC(cpx z) { return mod(z); }
// mod2 returns double, so this cast is the single rounding to float.
float mod2C(cpx z) { return static_cast<float>(mod2(z)); }
float argC(cpx z) { return arg(z); }
cpx conC(cpx z) { return con(z); }
cpx invC(cpx z) { return inv(z); }
cpx addC(cpx a, cpx b) { return add(a, b); }
cpx subC(cpx a, cpx b) { return sub(a, b); }
cpx mulC(cpx a, cpx b) { return mul(a, b); }
cpx divC(cpx a, cpx b) { return div(a, b); }
cpx mulScal(cpx z, float s) { return mul_scal(z, s); }
cpx divScal(cpx z, float s) { return div_scal(z, s, "Total Fatal Error : Float is Null in complex DivScal \n"); }
cpx expScal(float angle) { return exp_scal<cpx>(angle); }
