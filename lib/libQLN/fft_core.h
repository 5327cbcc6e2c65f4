// The unscaled in-place complex FFT shared by the float transform of the
// library and KORMA's double transform (split arrays re, im of N points, N a
// power of two): X[k] = sum of x[j] exp(i sign 2 pi j k / N) for sign -1 or
// +1. Radix-4 decimation in frequency, depth first so that the blocks of the
// later passes stay in cache, with the twiddle factors of each block length
// computed once per run and kept (at most 3N values, N the largest length
// transformed, freed at exit), then a bit-reversal permutation done tile by
// tile. Any other sign, or twiddle storage that cannot be had, runs the
// plain radix-2 butterflies of fft_radix2.h. The kept tables make it unfit
// for concurrent calls; the programs are single-threaded.
#ifndef QLN_FFT_CORE_H
#define QLN_FFT_CORE_H

namespace fft_core {

void transform(long N, int sign, float re[], float im[]);
void transform(long N, int sign, double re[], double im[]);

// The transforms use 32-byte vectors (AVX2) where the processor has them,
// else 16-byte vectors; both give the same results bit for bit. Asks for the
// wide ones (true) or the narrow ones (false) and returns whether the wide
// ones are now in use: false when the processor lacks them. For the tests.
bool use_wide_vectors(bool wide);

} // namespace fft_core

#endif
