// General second-order low-pass, the fixed two-stage low-pass built on it,
// a notch and a pole/pedestal filter, in place over x[start..end); npts is
// the length of the scratch trace (at least end is used).
#ifndef QLN_SECOND_ORDER_FILTERS_H
#define QLN_SECOND_ORDER_FILTERS_H

// Prewarped bilinear form of H(s) = (e s² + 1) / (s² + 2 d s + 1), s
// normalised by fc; the first two samples pass through. Returns 1; 0 with x
// unchanged and " insufficient  space for calloc in Tavrel!\n" on failure.
int QLN_Tavrel_low_pass(int start, int end, int npts, double fc, double d, double e, double dt, float x[]);

// Two stages of QLN_Tavrel_low_pass: fc = 1/(2 pi 2.49), d = 0.76, e = 0.15,
// then fc = 1/(2 pi 1.74), d = 0.18, e = 0. Returns 1 when both succeed; 0
// when the first fails (no second stage) or the second fails.
int QLN_call_Tavrel_low_pass(int start, int end, int npts, double dt, float x[]);

// Notch at f0 Hz (zeros on the unit circle, poles at radius 0.99), order/2
// passes, gain not normalised; the first two samples pass through. Returns
// 1; 0 with " insufficient  space for calloc in rejecteur " on failure.
int QLN_rejecteur(int start, int end, int npts, int order, double f0, double dt, float x[]);

// Pole/pedestal filter at fc Hz, order/2 passes, after printing its
// coefficients ("dFc :..."); the first two samples pass through. Returns 1;
// 0 with x unchanged and "problem  alloc in pole/pdstal " on failure.
int QLN_PolePedestal(int start, int end, int npts, int order, double fc, double dt, float x[]);

#endif
