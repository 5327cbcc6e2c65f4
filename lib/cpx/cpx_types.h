// Complex values of floats and of doubles, passed and returned by value.
#ifndef QLN_CPX_TYPES_H
#define QLN_CPX_TYPES_H

struct cpx {
    float re;
    float im;
};

struct dcpx {
    double re;
    double im;
};

#endif
