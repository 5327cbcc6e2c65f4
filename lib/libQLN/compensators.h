// Instrument compensators: bilinear forms without prewarping that replace a
// response of corner f2 by one of corner f1, in place over x[start..end);
// npts is the length of the scratch trace (at least end is used).
#ifndef QLN_COMPENSATORS_H
#define QLN_COMPENSATORS_H

// H(s) = (s² + 2h w2 s + w2²) / (s² + 2h w1 s + w1²), h = 1/sqrt(2),
// wi = 2 pi fi; the first two samples pass through. Returns 1; 0 with x
// unchanged and " insufficient  space for calloc in compensateur !\n" on failure.
int QLN_compensateur_2(int start, int end, int npts, double f1, double f2, double dt, float x[]);

// H(s) = (s + w2) / (s + w1); the first sample passes through. Returns 1; 0
// with x unchanged and the message of QLN_compensateur_2 on failure.
int QLN_compensateur_1(int start, int end, int npts, double f1, double f2, double dt, float x[]);

#endif
