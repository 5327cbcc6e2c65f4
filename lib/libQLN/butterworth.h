// Butterworth low-pass and high-pass filters from prewarped bilinear
// second-order sections, in place over x[start..end); npts is the length of
// the scratch trace (at least end is used).
#ifndef QLN_BUTTERWORTH_H
#define QLN_BUTTERWORTH_H

// Low-pass of corner fc Hz: order/2 sections (integer division, so an odd
// order drops its first-order factor and order 1 changes nothing); the first
// two samples of the range become 0. Returns 1; 0 with x unchanged and
// " insufficient  space for calloc in QLN_passe_bas !\n" when scratch fails.
int QLN_low_pass(int start, int end, int npts, int order, double fc, double dt, float x[]);

// High-pass of corner fc Hz, as QLN_low_pass; on a scratch failure prints
// " insufficient  space for calloc in passe_haut" and returns 0.
int QLN_high_pass(int start, int end, int npts, int order, double fc, double dt, float x[]);

#endif
