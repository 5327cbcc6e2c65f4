#include "CFourier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fft.h"
#include "korma_text.h"
#include "path_names.h"

namespace {

const double PI = 4.0 * std::atan(1.0);

// Twiddles computed ahead of their butterflies, at most this many.
const int TWIDDLE_RUN = 256;

// The one band test of the spectrum file and the band selection, so that
// both hold the same bins.
bool in_band(int j, double df, double fmin, double fmax)
{
    const double f = j * df;
    return fmin <= f && f <= fmax;
}

// Exchanges re, im into bit-reversed order (1-based counters).
void bit_reverse(int N, double *re, double *im)
{
    int j = 1;
    for (int i = 1; i < N; i++) {
        if (i < j) {
            double t = re[j - 1];
            re[j - 1] = re[i - 1];
            re[i - 1] = t;
            t = im[j - 1];
            im[j - 1] = im[i - 1];
            im[i - 1] = t;
        }
        int k = N / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

} // namespace

int CFourier::select_npfr(int n)
{
    return ::select_npfr(n);
}

int CFourier::fft(double dt, double *re, double *im, int n, int sign)
{
    if (n < 1 || (n & (n - 1)) != 0) {
        printf(" pb fft length %d is not a power of 2\n", n);
        return 0;
    }
    const int N = n;
    bit_reverse(N, re, im);
    // Decimation in time; the twiddle of j is (cos(pi (j-1)/half),
    // sin(sign pi (j-1)/half)), computed afresh. The twiddles of a run of j
    // are computed first, then the run's butterflies are done block after
    // block: the same operations on the same values as a loop over j outside
    // the blocks, in an order that walks the arrays forward (that loop jumps
    // by le from butterfly to butterfly and misses the cache on long
    // transforms).
    for (int le = 2; le <= N; le *= 2) {
        const int half = le / 2;
        for (int j0 = 1; j0 <= half; j0 += TWIDDLE_RUN) {
            const int j1 = std::min(half, j0 + TWIDDLE_RUN - 1);
            double wr[TWIDDLE_RUN], wi[TWIDDLE_RUN];
            for (int j = j0; j <= j1; j++) {
                wr[j - j0] = j == 1 ? 1.0 : std::cos(PI * (j - 1) / half);
                wi[j - j0] = j == 1 ? 0.0 : std::sin(sign * PI * (j - 1) / half);
            }
            for (int b = 0; b < N; b += le) {
                for (int j = j0; j <= j1; j++) {
                    const int p = b + j - 1, q = b + j - 1 + half;
                    const double w_r = wr[j - j0], w_i = wi[j - j0];
                    const double tr = w_r * re[q] - w_i * im[q];
                    const double ti = w_r * im[q] + w_i * re[q];
                    re[q] = re[p] - tr;
                    im[q] = im[p] - ti;
                    re[p] = re[p] + tr;
                    im[p] = im[p] + ti;
                }
            }
        }
    }
    for (int i = 0; i < n; i++) {
        if (sign == -1) {
            re[i] *= dt;
            im[i] *= dt;
        } else {
            re[i] /= N * dt;
            im[i] /= N * dt;
        }
    }
    return 1;
}

void CFourier::cal_modulus(double *re, double *im, int n)
{
    for (int i = 0; i < n; i++) {
        const double s = re[i] * re[i] + im[i] * im[i];
        re[i] = s > 0.0 ? std::sqrt(s) : 1.0;
    }
}

int CFourier::write_spectrum_xls(int n, double df, const char *dir, const char *station,
                                 const char *type, const char *location, double fmax,
                                 double fmin, const double *amp)
{
    char name[260], path[260];
    const int len = snprintf(name, sizeof name, "%s_%s_%s.xls", type, station, location);
    // A code with a "/" would put the file elsewhere: it cannot be created.
    const bool ok = len > 0 && static_cast<size_t>(len) < sizeof name &&
                    is_name_part(name) && join_path(path, sizeof path, dir, name) == 1;
    FILE *f = ok ? fopen(path, "w") : nullptr;
    if (f == nullptr) {
        printf(" pb to open %s/%s ", dir, name);
        return 0;
    }
    fprintf(f, "#Per_sec\t%s_%s\n", station, type);
    int rows = 0;
    for (int j = 1; j < n; j++) {
        if (!in_band(j, df, fmin, fmax))
            continue;
        fprintf(f, " %E\t%E\n", 1.0 / (j * df), amp[j]);
        rows++;
    }
    fclose(f);
    return rows;
}

void CFourier::hanning(int start, int end, double *x)
{
    for (int i = start; i < end; i++)
        x[i] *= 0.5 * (1.0 - std::cos(2.0 * PI * (i - start) / (end - start)));
}

void CFourier::hamming(int start, int end, double *x)
{
    for (int i = start; i < end; i++)
        x[i] *= 0.54 - 0.46 * std::cos(2.0 * PI * (i - start) / (end - start));
}

void CFourier::divide_by_omega(int times, int nptx, double df, double *x)
{
    for (int t = 0; t < times; t++)
        for (int j = 1; j < nptx; j++)
            x[j] /= (2.0 * PI) * (j * df);
}

void CFourier::lissage_triang(int start, int end, int size, double *x)
{
    (void)size; // the buffer covers the range itself
    const int n = end - start;
    if (n < 7)
        return;
    double *buf = static_cast<double *>(calloc(static_cast<size_t>(n), sizeof(double)));
    if (buf == nullptr)
        return;
    for (int k = 0; k < 4; k++) {
        buf[k] = x[start + k];
        buf[n - 1 - k] = x[end - 1 - k];
    }
    for (int i = start + 3; i <= end - 4; i++)
        buf[i - start] = 0.25 * (0.25 * x[i - 3] + 0.5 * x[i - 2] + 0.75 * x[i - 1] + x[i] +
                                 0.75 * x[i + 1] + 0.5 * x[i + 2] + 0.25 * x[i + 3]);
    for (int k = 0; k < n; k++)
        x[start + k] = buf[k];
    free(buf);
}

void CFourier::taper_ends(int n, double *x)
{
    const int m = n / 5;
    if (m < 2)
        return;
    // Written so that the weights at the inner ends are exactly 1.
    const double a = PI / (2.0 * (m - 1));
    for (int i = 1; i <= m; i++) {
        x[i - 1] *= -std::cos(i * a + (PI / 2.0) * (1.0 - 1.0 / (m - 1)));
        x[n - m + i - 1] *= std::cos(i * a - (PI / 2.0) / (m - 1));
    }
}

int CFourier::select_band(int n, double df, double fmax, double fmin, const double *amp,
                          double *period, double *value)
{
    printf(" npFreq:%ld fmax:%f fmin:%f dDf:%f\n", static_cast<long>(n), fmax, fmin, df);
    int k = 0;
    for (int j = 1; j < n; j++) {
        if (!in_band(j, df, fmin, fmax))
            continue;
        period[k] = 1.0 / (j * df);
        value[k] = amp[j];
        k++;
    }
    return k;
}

void CFourier::signal_noise_ratio(int n, const double *signal, const double *noise,
                                  double *snr)
{
    for (int i = 0; i < n; i++)
        snr[i] = noise[i] > 0.0 ? signal[i] / noise[i] : 0.1;
}
