// Cosine tapers and analysis windows applied in place to x[start..end);
// k = i - start is the position in the range and N = end - start its length.
#ifndef QLN_TAPERS_H
#define QLN_TAPERS_H

// When N > ntap >= 2: the first ntap samples multiplied by
// sin(k pi / (2 (ntap - 1))), from exactly 0 to exactly 1. Else no change.
void QLN_ponder_1(int start, int end, int ntap, float x[]);

// When N > ntap: the first ntap samples multiplied by sin(k pi / (2 ntap)),
// the last ntap (m = 0..ntap-1 from end - ntap) by cos(m pi / (2 ntap)).
void QLN_Hanning_general(int start, int end, int ntap, float x[]);

// Periodic windows over the whole range (the last sample does not return to
// the first value): 0.5 (1 - cos(2 pi k / N)).
void QLN_Hanning(int start, int end, float x[]);
// 0.54 - 0.46 cos(2 pi k / N).
void QLN_Hamming(int start, int end, float x[]);
// 0.42 - 0.5 cos(2 pi k / N) + 0.08 cos(4 pi k / N).
void QLN_Blackman(int start, int end, float x[]);
// The exact Blackman window a0 - a1 cos(2 pi k / N) + a2 cos(4 pi k / N).
void QLN_BlackmanExact(int start, int end, float x[]);
// Gaussian exp(-pi² (k - N/2)² / N²) centred on the middle of the range.
void QLN_Exponantial(int start, int end, float x[]);

#endif
