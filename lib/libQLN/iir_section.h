// Recursive sections run in place over a trace range; the framework shared
// by the library's filters. Internal to the library.
#ifndef QLN_IIR_SECTION_H
#define QLN_IIR_SECTION_H

#include "matrice.h"

// Second order: y[i+2] = b1 y[i+1] + b2 y[i] + a0 x[i+2] + a1 x[i+1] + a2 x[i].
// First order:  y[i+1] = b1 y[i] + a0 x[i+1] + a1 x[i] (a2, b2 unused).
struct iir_section {
    double a0, a1, a2, b1, b2;
};

struct iir_work {
    int start, end;
    fvecteur y;
};

// Allocates the zero-filled output y of max(npts, end) floats and copies the
// first nseed samples of the range (those inside it) from x into y. Prints
// message and returns 0 when y cannot be allocated; else returns 1.
int iir_open(iir_work *w, int start, int end, int npts, const float x[], int nseed, const char *message);

// One pass of a second-order (iir_pass2) or first-order (iir_pass1) section
// from x into y, all in double with each y stored as float; then
// x[start..end) = y[start..end), so that a next pass filters this output.
void iir_pass2(iir_work *w, const iir_section &s, float x[]);
void iir_pass1(iir_work *w, const iir_section &s, float x[]);

// Releases y.
void iir_close(iir_work *w);

// Runs passes sections over x[start..end) with one scratch trace: iir_open
// (nseed samples passed through), then pass k = 1..passes with the section
// section_of(k) (second order when order2), then iir_close. Zero passes leave
// x untouched. Returns iir_open's result.
template <typename SectionOf>
int iir_run(int start, int end, int npts, float x[], int nseed, const char *message, int passes, bool order2,
            SectionOf section_of)
{
    iir_work w;
    if (!iir_open(&w, start, end, npts, x, nseed, message))
        return 0;
    for (int k = 1; k <= passes; k++) {
        const iir_section s = section_of(k);
        if (order2)
            iir_pass2(&w, s, x);
        else
            iir_pass1(&w, s, x);
    }
    iir_close(&w);
    return 1;
}

// One pass of the section s: iir_run with passes = 1.
inline int iir_once(int start, int end, int npts, float x[], int nseed, const char *message, const iir_section &s,
                    bool order2)
{
    return iir_run(start, end, npts, x, nseed, message, 1, order2, [&](int) { return s; });
}

#endif
