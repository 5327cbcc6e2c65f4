/*
 * Holds the double-precision spectral steps of one analysis window, each working in place on
 * caller-owned arrays. A typical path runs through a taper or window, fft, cal_modulus,
 * divide_by_omega and smoothing, and then either select_band or write_spectrum_xls. Both of those
 * last two pick bins through in_band, so the file and the arrays hold the same bins. No method
 * reads the object's fields.
 */
#include "CFourier.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cerrno>

#include "CUtil.h"
#include "fatal.h"
#include "fft.h"
#include "fft_core.h"
#include "korma_format.h"
#include "text_fields.h"
#include "path_names.h"
#include "result_file.h"
#include "safe_files.h"

namespace {

// atan(1) is pi/4, so this is pi to double precision.
const double PI = 4.0 * std::atan(1.0);

// The one band test of the spectrum file and the band selection, so that
// both hold the same bins.
bool in_band(int j, double df, double fmin, double fmax)
{
    const double f = j * df;
    // Both limits are included: with df 0.25, fmin 0.5 and fmax 1.0, bins 2, 3 and 4 (0.5, 0.75
    // and 1.0 Hz) pass.
    return fmin <= f && f <= fmax;
}

} // namespace

int CFourier::select_npfr(int n)
{
    return ::select_npfr(n);
}

int CFourier::fft(double dt, double *re, double *im, int n, int sign)
{
    // A power of two has a single set bit, so n & (n - 1) is 0. For n 6, 6 & 5 is 4, so it is
    // refused; 0 and negative n are caught by n < 1.
    if (n < 1 || (n & (n - 1)) != 0) {
        printf(" pb fft length %d is not a power of 2\n", n);
        return 0;
    }
    fft_core::transform(n, sign, re, im);
    // The forward transform is scaled by dt and the inverse by 1/(n dt), so a forward then an
    // inverse transform with the same dt gives the data back. An 8-point impulse with dt 0.5
    // becomes 0.5 in every bin; the inverse sums to 4 and divides by 8 * 0.5 to give 1 again.
    if (sign == -1) {
        for (int i = 0; i < n; i++) {
            re[i] *= dt;
            im[i] *= dt;
        }
    } else {
        const double s = n * dt;
        for (int i = 0; i < n; i++) {
            re[i] /= s;
            im[i] /= s;
        }
    }
    return 1;
}

void CFourier::cal_modulus(double *re, double *im, int n)
{
    for (int i = 0; i < n; i++) {
        const double s = re[i] * re[i] + im[i] * im[i];
        // Only re is overwritten; im keeps the imaginary parts.
        re[i] = s > 0.0 ? std::sqrt(s) : 1.0;
    }
}

int CFourier::write_spectrum_xls(int n, double df, const char *dir, const char *station,
                                 const char *type, const char *location, double fmax,
                                 double fmin, const double *amp)
{
    char name[QLN_PATH], path[QLN_PATH];
    const int len = snprintf(name, sizeof name, "%s_%s_%s.xls", type, station, location);
    // A code with a "/" would put the file elsewhere: it cannot be created.
    const bool ok = len > 0 && static_cast<size_t>(len) < sizeof name &&
                    is_name_part(name) && join_path(path, sizeof path, dir, name) == 1;
    // Written beside its name and put in place whole.
    result_file out;
    // The file is opened only when the name fit in the buffer, holds no path separator and joins
    // onto dir. Otherwise f stays null and the message gives the reason instead of errno.
    FILE *f = ok ? out.open(path) : nullptr;
    if (f == nullptr) {
        printf(" pb to open %s/%s: %s\n", printable_text(dir).c_str(), printable_text(name).c_str(),
               ok ? open_failure(errno) : "a name code holds a \"/\" or the path is too long");
        return 0;
    }
    format_file(f, "#Per_sec\t%s_%s\n", station, type);
    int rows = 0;
    // Starting at j 1 leaves out the zero frequency, whose period 1/(j df) would divide by zero.
    for (int j = 1; j < n; j++) {
        if (!in_band(j, df, fmin, fmax))
            continue;
        format_file(f, " %E\t%E\n", 1.0 / (j * df), amp[j]);
        rows++;
    }
    // A file that cannot be put in place whole ends the run through qln_fatal instead of returning
    // a row count.
    if (!out.commit())
        qln_fatal("%s", "");
    return rows;
}

void CFourier::hanning(int start, int end, double *x)
{
    // The divisor is the full width end - start, not end - start - 1, so the window is periodic.
    // Over 4 points the weights are 0, 0.5, 1, 0.5, and the last point is not zero.
    for (int i = start; i < end; i++)
        x[i] *= 0.5 * (1.0 - std::cos(2.0 * PI * (i - start) / (end - start)));
}

void CFourier::hamming(int start, int end, double *x)
{
    // At i == start the weight is 0.54 - 0.46 = 0.08, not zero.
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
    // Seven values are needed for one full 7-point stencil; shorter ranges return before any
    // allocation.
    if (n < 7)
        return;
    double *buf = static_cast<double *>(calloc(static_cast<size_t>(n), sizeof(double)));
    if (buf == nullptr)
        return;
    // The first and last four values are copied unchanged. Indices 3 and n - 4 are then
    // overwritten by the smoothing loop, so three values stay at each end.
    for (int k = 0; k < 4; k++) {
        buf[k] = x[start + k];
        buf[n - 1 - k] = x[end - 1 - k];
    }
    // The stencil reads x, which is not yet changed, and writes buf. Its weights sum to 0.25 * 4 =
    // 1, so a constant stays constant, and an impulse of 16 in a range of seven becomes 4 in the
    // middle.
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
    // Since a = pi / (2(m - 1)), the first factor reduces to sin((i - 1) a) and the second to
    // cos((i - 1) a). For n 100 (m 20), x[0] and x[99] get about 0, while x[19] and x[80] get
    // exactly 1.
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
    // The same bins as write_spectrum_xls, in the same order, so k equals its row count for the
    // same arguments.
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
    // A noise value that is zero or negative gives 0.1 instead of a division.
    for (int i = 0; i < n; i++)
        snr[i] = noise[i] > 0.0 ? signal[i] / noise[i] : 0.1;
}
