#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "captured_output.h"
#include "CFourier.h"
#include "fft_reference.h"
#include "signal_checks.h"
#include "test_temp_dir.h"

namespace {

std::vector<double> seq(int n, unsigned seed)
{
    const std::vector<float> f = dsp_test::noise(static_cast<size_t>(n), seed);
    return std::vector<double>(f.begin(), f.end());
}

// Every length from 1 to 2^15 points, both directions against the naive DFT:
// forward scaled by dt, inverse divided by N dt, within 1e-12 of the
// spectrum's rms amplitude at every bin compared; the argument order is
// (dt, re, im, n, sign).
TEST(CFourierFft, MatchesNaiveDftWithPhysicalScaling)
{
    CFourier F;
    const double dt = 0.25;
    for (int logN = 0; logN <= 15; logN++) {
        const int N = 1 << logN;
        const std::vector<double> r = seq(N, 3 + logN), i = seq(N, 40 + logN);
        for (int sign : {-1, 1}) {
            std::vector<double> re = r, im = i;
            ASSERT_EQ(F.fft(dt, re.data(), im.data(), N, sign), 1);
            const double scale = sign == -1 ? dt : 1.0 / (N * dt);
            EXPECT_LT(fft_test::dft_error(r, i, sign, scale, re.data(), im.data()), 1e-12)
                << "N " << N << " sign " << sign;
        }
    }
}

// Parseval with dt = 1 (sum |x|² = sum |X|² / N), and a forward then
// inverse transform with the same dt gives the data back.
TEST(CFourierFft, ParsevalAndRoundTrip)
{
    CFourier F;
    const int N = 256;
    const std::vector<double> r = seq(N, 7), i = seq(N, 8);
    std::vector<double> re = r, im = i;
    double ex = 0.0, eX = 0.0;
    for (int k = 0; k < N; k++)
        ex += r[k] * r[k] + i[k] * i[k];
    F.fft(1.0, re.data(), im.data(), N, -1);
    for (int k = 0; k < N; k++)
        eX += re[k] * re[k] + im[k] * im[k];
    EXPECT_NEAR(eX / N, ex, 1e-10 * ex);

    re = r;
    im = i;
    F.fft(0.1, re.data(), im.data(), N, -1);
    F.fft(0.1, re.data(), im.data(), N, 1);
    for (int k = 0; k < N; k++) {
        EXPECT_NEAR(re[k], r[k], 1e-13);
        EXPECT_NEAR(im[k], i[k], 1e-13);
    }
}

TEST(CFourierFft, ImpulseOfEightPoints)
{
    CFourier F;
    std::vector<double> re(8, 0.0), im(8, 0.0);
    re[0] = 1.0;
    F.fft(0.5, re.data(), im.data(), 8, -1);
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(re[k], 0.5);
        EXPECT_EQ(im[k], 0.0);
    }
    F.fft(0.5, re.data(), im.data(), 8, 1);
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(re[k], k == 0 ? 1.0 : 0.0);
        EXPECT_EQ(im[k], 0.0);
    }
}

// A forward transform puts cos(2 pi 3 j / N) into bins 3 and N-3 with
// N dt / 2 each, and sin into -i N dt / 2 at bin 3 (the exp(-i..) sign).
TEST(CFourierFft, SignConvention)
{
    CFourier F;
    const int N = 32;
    std::vector<double> re(N), im(N, 0.0);
    for (int j = 0; j < N; j++)
        re[j] = std::sin(2.0 * M_PI * 3 * j / N);
    F.fft(2.0, re.data(), im.data(), N, -1);
    EXPECT_NEAR(im[3], -N, 1e-12);
    EXPECT_NEAR(im[N - 3], N, 1e-12);
    EXPECT_NEAR(re[3], 0.0, 1e-12);
}

TEST(CFourierFft, RefusesLengthsThatAreNotPowersOfTwo)
{
    CFourier F;
    for (int n : {0, -4, 6, 12}) {
        std::vector<double> re(12, 1.0), im(12, 2.0);
        const std::string out = captured([&] { EXPECT_EQ(F.fft(1.0, re.data(), im.data(), n, -1), 0); });
        EXPECT_NE(out.find("not a power of 2"), std::string::npos);
        EXPECT_EQ(re, std::vector<double>(12, 1.0));
        EXPECT_EQ(im, std::vector<double>(12, 2.0));
    }
    EXPECT_EQ(F.select_npfr(1024), 2048);
    EXPECT_EQ(F.select_npfr(1000), 1024);
}

TEST(CFourier, ModulusAndSignalNoiseRatio)
{
    CFourier F;
    std::vector<double> re = {0.0, 3.0, -3.0, 1e-200}, im = {0.0, 4.0, -4.0, 0.0};
    F.cal_modulus(re.data(), im.data(), 4);
    EXPECT_EQ(re[0], 1.0);
    EXPECT_EQ(re[1], 5.0);
    EXPECT_EQ(re[2], 5.0);
    EXPECT_EQ(re[3], 1.0); // the square underflows to 0

    const double sig[] = {2.0, 2.0, 2.0}, noi[] = {4.0, 0.0, -1.0};
    double snr[3];
    F.signal_noise_ratio(3, sig, noi, snr);
    EXPECT_EQ(snr[0], 0.5);
    EXPECT_EQ(snr[1], 0.1);
    EXPECT_EQ(snr[2], 0.1);
}

TEST(CFourier, TaperEndsWeights)
{
    CFourier F;
    std::vector<double> x(100, 1.0);
    F.taper_ends(100, x.data());
    const int m = 20;
    EXPECT_LT(x[0], 0.0);
    EXPECT_GT(x[0], -1e-16);
    EXPECT_GT(x[99], 0.0);
    EXPECT_LT(x[99], 1e-16);
    EXPECT_EQ(x[19], 1.0);
    EXPECT_EQ(x[80], 1.0);
    for (int i = 0; i < m; i++) {
        EXPECT_NEAR(x[i], std::sin(i * M_PI / (2.0 * (m - 1))), 1e-15) << i;
        EXPECT_NEAR(x[99 - i], x[i], 1e-15) << i;
    }
    for (int i = 20; i < 80; i++)
        EXPECT_EQ(x[i], 1.0) << i;

    // Ten samples: m = 2, weights 0 then 1 at each end.
    std::vector<double> y(10, 2.0);
    F.taper_ends(10, y.data());
    EXPECT_NEAR(y[0], 0.0, 1e-15);
    EXPECT_EQ(y[1], 2.0);
    EXPECT_EQ(y[8], 2.0);
    EXPECT_NEAR(y[9], 0.0, 1e-15);

    // m < 2 (fewer than 10 samples): no taper, no division by zero.
    for (int n = 1; n < 10; n++) {
        std::vector<double> z(static_cast<size_t>(n), 3.0);
        F.taper_ends(n, z.data());
        EXPECT_EQ(z, std::vector<double>(static_cast<size_t>(n), 3.0)) << n;
    }
}

TEST(CFourier, TriangularSmoothing)
{
    CFourier F;
    // An impulse in a range of seven: only the middle value changes.
    std::vector<double> x = {0, 0, 0, 16, 0, 0, 0};
    F.lissage_triang(0, 7, 7, x.data());
    EXPECT_EQ(x, (std::vector<double>{0, 0, 0, 4, 0, 0, 0}));

    // i² smoothed is i² + 2.5 (second moment of the weights); the three
    // values at each end of [2, 12) and everything outside stay.
    std::vector<double> q(14);
    for (int i = 0; i < 14; i++)
        q[i] = i * i;
    std::vector<double> want = q;
    for (int i = 5; i <= 8; i++)
        want[i] += 2.5;
    F.lissage_triang(2, 12, 14, q.data());
    EXPECT_EQ(q, want);

    // Ranges of fewer than seven values are left alone, inside a guard.
    for (int n = 0; n < 7; n++) {
        std::vector<double> g(12, 5.0);
        for (int k = 0; k < n; k++)
            g[3 + k] = k;
        const std::vector<double> before = g;
        F.lissage_triang(3, 3 + n, 3 + n, g.data());
        EXPECT_EQ(g, before) << n;
    }
}

TEST(CFourier, DivideByOmegaAndWindows)
{
    CFourier F;
    std::vector<double> x(6, 1.0);
    F.divide_by_omega(0, 6, 0.5, x.data());
    EXPECT_EQ(x, std::vector<double>(6, 1.0));
    F.divide_by_omega(2, 6, 0.5, x.data());
    EXPECT_EQ(x[0], 1.0);
    for (int j = 1; j < 6; j++)
        EXPECT_NEAR(x[j], 1.0 / std::pow(2.0 * M_PI * j * 0.5, 2), 1e-15) << j;

    std::vector<double> h(4, 2.0), g(4, 1.0);
    F.hanning(0, 4, h.data());
    EXPECT_NEAR(h[0], 0.0, 1e-15);
    EXPECT_NEAR(h[1], 1.0, 1e-15);
    EXPECT_NEAR(h[2], 2.0, 1e-15);
    EXPECT_NEAR(h[3], 1.0, 1e-15);
    F.hamming(0, 4, g.data());
    EXPECT_NEAR(g[0], 0.08, 1e-15);
    EXPECT_NEAR(g[2], 1.0, 1e-15);
}

// The file and the band arrays hold the same bins: both limits included,
// bin 0 never, periods from the longest to the shortest.
TEST(CFourier, SelectBandAndSpectrumFileAgree)
{
    TempDir dir;
    CFourier F;
    const int n = 9;
    const double df = 0.25;
    std::vector<double> amp(n);
    for (int j = 0; j < n; j++)
        amp[j] = 10.0 + j;
    struct {
        double fmin, fmax;
        std::vector<int> bins;
    } cases[] = {{0.5, 1.0, {2, 3, 4}}, {0.0, 0.25, {1}}, {0.3, 0.4, {}}, {0.0, 100.0, {1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const auto &c : cases) {
        const int rows = F.write_spectrum_xls(n, df, dir.path().c_str(), "KONO", "RAYL", "00", c.fmax,
                                              c.fmin, amp.data());
        std::vector<double> per(n, -1.0), val(n, -1.0);
        int k = 0;
        const std::string out = captured(
            [&] { k = F.select_band(n, df, c.fmax, c.fmin, amp.data(), per.data(), val.data()); });
        char want[128];
        snprintf(want, sizeof want, " npFreq:9 fmax:%f fmin:%f dDf:0.250000\n", c.fmax, c.fmin);
        EXPECT_EQ(out, want);
        ASSERT_EQ(k, static_cast<int>(c.bins.size()));
        EXPECT_EQ(rows, k);

        std::string file = "#Per_sec\tKONO_RAYL\n";
        for (int r = 0; r < k; r++) {
            const int j = c.bins[static_cast<size_t>(r)];
            EXPECT_EQ(per[r], 1.0 / (j * df));
            EXPECT_EQ(val[r], amp[j]);
            char row[64];
            snprintf(row, sizeof row, " %E\t%E\n", 1.0 / (j * df), amp[j]);
            file += row;
        }
        EXPECT_EQ(read_file(dir.file("RAYL_KONO_00.xls")), file);
    }
}

TEST(CFourier, SpectrumFileThatCannotBeCreated)
{
    TempDir dir;
    CFourier F;
    const double amp[4] = {1, 2, 3, 4};
    const std::string missing = dir.file("none");
    std::string out = captured([&] {
        EXPECT_EQ(F.write_spectrum_xls(4, 0.25, missing.c_str(), "KONO", "LOV", "00", 1.0, 0.0, amp), 0);
    });
    EXPECT_EQ(out, " pb to open " + missing + "/LOV_KONO_00.xls: No such file or directory\n");
    // A station code with a "/" would write outside the directory.
    ASSERT_EQ(mkdir(dir.file("LOV_x").c_str(), 0777), 0);
    out = captured([&] {
        EXPECT_EQ(F.write_spectrum_xls(4, 0.25, dir.path().c_str(), "x/../KONO", "LOV", "00", 1.0, 0.0, amp), 0);
    });
    EXPECT_EQ(out, " pb to open " + dir.path() + "/LOV_x/../KONO_00.xls: a name code holds a \"/\" or "
                   "the path is too long\n");
    EXPECT_FALSE(file_exists(dir.file("KONO_00.xls")));
}

} // namespace
