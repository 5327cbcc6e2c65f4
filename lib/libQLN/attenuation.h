// Anelastic attenuation exp(-pi f r / (Q v)) applied to or removed from a
// trace in the frequency domain.
#ifndef QLN_ATTENUATION_H
#define QLN_ATTENUATION_H

// Multiplies bins k < N/2 of re and im by exp(sign pi f_k p1 / (p3 p2)),
// f_k = k / (N dt), and bins k > N/2 by the factor of bin N - k, so that a
// Hermitian spectrum stays Hermitian; bin N/2 is left unchanged.
void QLN_anelastic_fct_sismic(int sign, int N, double p1, double p3, double p2, double dt, float re[],
                              float im[]);

// x[start..end) transformed (zero-padded to the power of two strictly above
// its length), multiplied by QLN_anelastic_fct_sismic(sign, N, p1, p3, p2, dt)
// and transformed back. Returns 1; 0 with x unchanged when scratch fails.
int QLN_Q_FACTOR(int sign, int start, int end, double p1, double p2, double p3, double dt, float x[]);

#endif
