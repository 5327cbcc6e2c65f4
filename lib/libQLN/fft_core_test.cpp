#include <gtest/gtest.h>

#include <vector>

#include "signal_checks.h"
#include "fft_core.h"

namespace {

// The 32-byte (AVX2) and 16-byte kernels do the same operations in the same
// order, so they must agree bit for bit at every length, in both precisions
// and both directions; the accuracy tests of QLN_fft and CFourier::fft then
// hold for both.
template <typename T> void expect_same_bits(int logN, int sign)
{
    const long N = 1L << logN;
    const std::vector<float> r = dsp_test::noise(N, 7 + logN), i = dsp_test::noise(N, 70 + logN);
    std::vector<T> wide_re(r.begin(), r.end()), wide_im(i.begin(), i.end());
    std::vector<T> narrow_re = wide_re, narrow_im = wide_im;
    fft_core::use_wide_vectors(true);
    fft_core::transform(N, sign, wide_re.data(), wide_im.data());
    fft_core::use_wide_vectors(false);
    fft_core::transform(N, sign, narrow_re.data(), narrow_im.data());
    EXPECT_EQ(wide_re, narrow_re) << "N " << N << " sign " << sign;
    EXPECT_EQ(wide_im, narrow_im) << "N " << N << " sign " << sign;
}

TEST(FftCore, WideAndNarrowVectorsGiveTheSameBits)
{
    if (!fft_core::use_wide_vectors(true))
        GTEST_SKIP() << "no 32-byte vectors on this processor";
    for (int logN = 0; logN <= 16; logN++)
        for (int sign : {-1, 1}) {
            expect_same_bits<float>(logN, sign);
            expect_same_bits<double>(logN, sign);
        }
    fft_core::use_wide_vectors(true);
}

} // namespace
