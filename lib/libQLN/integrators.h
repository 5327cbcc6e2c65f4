// Integrators and derivators, in place over x[start..end); npts is the
// length of the scratch trace (at least end is used). The first sample of
// the range passes through. Each returns 1, or 0 with x unchanged and its
// message when the scratch trace cannot be allocated.
#ifndef QLN_INTEGRATORS_H
#define QLN_INTEGRATORS_H

// Rectangle rule y[i+1] = y[i] + dt alfa x[i+1], alfa chosen so that the gain
// at the reference frequency nu0 is 1/(2 pi nu0) (nu0 = 1 Hz, 0.05 Hz when
// 1/dt <= 5, 0.025 Hz when dt is 10); prints "integrator_rectang. nu0: ...".
int QLN_rectang_integrator(int start, int end, int npts, double dt, float x[]);

// First-order low-pass of corner fc acting as an integrator above fc, gain
// 1/(2 pi nu0) at nu0 as QLN_rectang_integrator; prints " dt: ... dFc:..."
// and "integrator_1 nu0: ...".
int QLN_integrator_Fc(int start, int end, int npts, double fc, double dt, float x[]);

// Trapezoid rule y[i+1] = y[i] + (dt/2)(x[i+1] + x[i]), uncalibrated.
int QLN_trapez_Integrator(int start, int end, int npts, double dt, float x[]);

// First difference scaled to the gain 2 pi 0.05 of an ideal derivator at
// 0.05 Hz; the samples after the first become (g/dt)(x[i+1] - x[i]).
int QLN_rectang_derivator(int start, int end, int npts, double dt, float x[]);

// Derivator with a first-order high cut at fc, gain 2 pi 0.05 at 0.05 Hz.
int QLN_derivator_dFc(double fc, int start, int end, int npts, double dt, float x[]);

#endif
