// Scaling of a trace range and a test sinusoid.
#ifndef QLN_SCALING_H
#define QLN_SCALING_H

// x[i] multiplied by f over [start, end).
void mul_scal(int start, int end, double f, float x[]);

// x[start + k] = 100 sin(2 pi f dt k) over the range.
void QLN_sinusoid(int start, int end, double f, double dt, float x[]);

#endif
