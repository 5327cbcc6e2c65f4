#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "signal_checks.h"
#include "fft.h"
#include "fft_reference.h"

namespace {

using cplx = std::complex<double>;
using dsp_test::naive_dft;

TEST(SelectNpfr, PowerOfTwoStrictlyGreater)
{
    const struct {
        int n, p;
    } cases[] = {{1000, 1024}, {1024, 2048}, {1, 2}, {0, 1}, {-5, 1}, {3, 4}, {4, 8},
                 {(1 << 29) + 1, 1 << 30}, {1 << 29, 1 << 30}, {1 << 30, 0}, {2147483647, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(select_npfr(c.n), c.p) << c.n;
}

// Every length from 1 to 2^16 points (small lengths, lengths reordered tile
// by tile from 2^8, blocks done depth first above 2^10), both directions with
// their scaling, against the naive DFT: within 1e-6 of the spectrum's rms
// amplitude at every bin compared.
TEST(Fft, MatchesNaiveDftAtEveryLength)
{
    const double dt = 0.25;
    for (int logN = 0; logN <= 16; logN++) {
        const int N = 1 << logN;
        const std::vector<float> r = dsp_test::noise(N, 1 + logN), i = dsp_test::noise(N, 50 + logN);
        for (int isign : {-1, 1}) {
            std::vector<float> re = r, im = i;
            QLN_fft(isign, N, dt, re.data(), im.data());
            const double scale = isign == -1 ? dt : 1.0 / (N * dt);
            EXPECT_LT(fft_test::dft_error(r, i, isign, scale, re.data(), im.data()), 1e-6)
                << "N " << N << " isign " << isign;
        }
    }
}

// Any isign other than -1 and +1 keeps the plain radix-2 butterflies with the
// twiddle (cos(pi j / half), sin(isign pi j / half)), and the inverse scaling:
// over 4 points with isign 2 the twiddle of bins 1 and 3 is (cos(pi/2),
// sin(pi)), next to 0, so both hold x0 - x2, where a transform with
// exp(2i 2 pi j k / N) would give x0 - x1 + x2 - x3.
TEST(Fft, OtherSignsKeepThePlainButterflies)
{
    std::vector<float> re = {1, 2, 4, 8}, im(4, 0.0f);
    QLN_fft(2, 4, 1.0, re.data(), im.data());
    const float expected[] = {15 / 4.0f, -3 / 4.0f, -5 / 4.0f, -3 / 4.0f};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(re[k], expected[k], 1e-6) << k;
        EXPECT_NEAR(im[k], 0.0f, 1e-6) << k;
    }
}

TEST(Fft, ImpulseIsFlat)
{
    for (double dt : {1.0, 0.5}) {
        std::vector<float> re(16, 0.0f), im(16, 0.0f);
        re[0] = 1.0f;
        QLN_fft(-1, 16, dt, re.data(), im.data());
        for (int k = 0; k < 16; k++) {
            EXPECT_EQ(re[k], static_cast<float>(dt));
            EXPECT_EQ(im[k], 0.0f);
        }
    }
}

// The sign convention: a forward transform has exp(-i 2 pi j k / N).
TEST(Fft, SineAndCosineLandInTheirBins)
{
    std::vector<float> sr(16), si(16, 0.0f), cr(16), ci(16, 0.0f);
    for (int j = 0; j < 16; j++) {
        sr[j] = static_cast<float>(std::sin(2 * M_PI * 3 * j / 16));
        cr[j] = static_cast<float>(std::cos(2 * M_PI * 3 * j / 16));
    }
    QLN_fft(-1, 16, 1.0, sr.data(), si.data());
    QLN_fft(-1, 16, 1.0, cr.data(), ci.data());
    for (int k = 0; k < 16; k++) {
        const double s_im = k == 3 ? -8 : k == 13 ? 8 : 0;
        const double c_re = (k == 3 || k == 13) ? 8 : 0;
        EXPECT_NEAR(sr[k], 0, 1e-5) << k;
        EXPECT_NEAR(si[k], s_im, 1e-5) << k;
        EXPECT_NEAR(cr[k], c_re, 1e-5) << k;
        EXPECT_NEAR(ci[k], 0, 1e-5) << k;
    }
}

TEST(Fft, ParsevalAndRoundTrip)
{
    const int N = 256;
    const double dt = 0.02;
    std::vector<float> x = dsp_test::noise(N, 7);
    std::vector<float> re = x, im(N, 0.0f);
    QLN_fft(-1, N, dt, re.data(), im.data());
    // sum |x|² dt = sum |X|² / (N dt) with X scaled by dt.
    double et = 0, ef = 0;
    for (int k = 0; k < N; k++) {
        et += static_cast<double>(x[k]) * x[k] * dt;
        ef += (static_cast<double>(re[k]) * re[k] + static_cast<double>(im[k]) * im[k]) / (N * dt);
    }
    EXPECT_NEAR(ef, et, 1e-5 * et);
    QLN_fft(1, N, dt, re.data(), im.data());
    for (int k = 0; k < N; k++) {
        EXPECT_NEAR(re[k], x[k], 1e-5) << k;
        EXPECT_NEAR(im[k], 0.0f, 1e-5) << k;
    }
}

// n = 1000 transforms 1024 points and scales only the first 1000.
TEST(Fft, ScalesOnlyTheFirstNElements)
{
    const int N = 1024;
    std::vector<float> r = dsp_test::noise(N, 3);
    std::vector<float> re = r, im(N + 1, 0.0f);
    re.push_back(123.0f);  // must stay untouched
    im[N] = 456.0f;
    std::vector<cplx> x(N);
    for (int k = 0; k < N; k++)
        x[k] = r[k];
    std::vector<cplx> X = naive_dft(x, -1);
    QLN_fft(-1, 1000, 0.5, re.data(), im.data());
    // 1e-6 of the spectrum's rms amplitude, root of the energy by Parseval.
    double energy = 0;
    for (int k = 0; k < N; k++)
        energy += static_cast<double>(r[k]) * r[k];
    const double tol = 1e-6 * std::sqrt(energy);
    for (int k = 0; k < N; k++) {
        const double s = k < 1000 ? 0.5 : 1.0;
        EXPECT_NEAR(re[k], X[k].real() * s, tol * s) << k;
        EXPECT_NEAR(im[k], X[k].imag() * s, tol * s) << k;
    }
    EXPECT_EQ(re[N], 123.0f);
    EXPECT_EQ(im[N], 456.0f);
    // n = 1024 covers exactly 1024 elements.
    QLN_fft(1, N, 1.0, re.data(), im.data());
    EXPECT_EQ(re[N], 123.0f);
    EXPECT_EQ(im[N], 456.0f);
}

TEST(SpectrumModulus, ZeroAndNanBinsBecomeOne)
{
    float re[] = {3, 0, -6, NAN, 1e-30f};
    float im[] = {4, 0, 8, 0, 0};
    QLN_cal_modulus(5, re, im);
    EXPECT_EQ(re[0], 5.0f);
    EXPECT_EQ(re[1], 1.0f);
    EXPECT_EQ(re[2], 10.0f);
    EXPECT_EQ(re[3], 1.0f);
    EXPECT_EQ(re[4], 1e-30f);  // squared in double, not lost
    EXPECT_EQ(im[2], 8.0f);
}

TEST(SpectrumModulus, PsdDividesByRootOfNdt)
{
    float x[] = {2, -4, 6, 99};
    QLN_c_PSD(3, 0.25, x);  // sqrt(3 * 0.25)
    const double s = std::sqrt(0.75);
    EXPECT_EQ(x[0], static_cast<float>(2 / s));
    EXPECT_EQ(x[1], static_cast<float>(-4 / s));
    EXPECT_EQ(x[2], static_cast<float>(6 / s));
    EXPECT_EQ(x[3], 99.0f);
}

} // namespace
