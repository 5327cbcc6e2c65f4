/*
 * Runs recursive filter sections over x[start, end) with one scratch trace y. iir_open allocates y
 * and seeds its first samples. Each pass fills y from the current x and copies y's range back over
 * x. iir_close frees y.
 */
#include "iir_section.h"

#include <cstdio>

int iir_open(iir_work *w, int start, int end, int npts, const float x[], int nseed, const char *message)
{
    w->start = start;
    w->end = end;
    // A caller's npts below end must not let the recursion write past y.
    int n = npts > end ? npts : end;
    w->y = alloc_fvect(n > 0 ? n : 1);
    if (w->y == nullptr) {
        printf("%s", message);
        return 0;
    }
    for (int i = start; i < start + nseed && i < end; i++)
        w->y[i] = x[i];
    return 1;
}

namespace {

void copy_back(const iir_work *w, float x[])
{
    for (int i = w->start; i < w->end; i++)
        x[i] = w->y[i];
}

} // namespace

void iir_pass2(iir_work *w, const iir_section &s, float x[])
{
    float *y = w->y;
    // y[start] and y[start + 1] are only seeded, never computed, so with nseed below 2 they stay
    // zero.
    for (int i = w->start; i < w->end - 2; i++)
        y[i + 2] = static_cast<float>(s.b1 * y[i + 1] + s.b2 * y[i] + s.a0 * x[i + 2] + s.a1 * x[i + 1] +
                                      s.a2 * x[i]);
    copy_back(w, x);
}

void iir_pass1(iir_work *w, const iir_section &s, float x[])
{
    float *y = w->y;
    for (int i = w->start; i < w->end - 1; i++)
        y[i + 1] = static_cast<float>(s.b1 * y[i] + s.a0 * x[i + 1] + s.a1 * x[i]);
    copy_back(w, x);
}

void iir_close(iir_work *w)
{
    free_fvect(w->y);
    w->y = nullptr;
}
