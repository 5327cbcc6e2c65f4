/*
 * Fits a truncated Fourier series to a trace range and writes its coefficient table.
 * QLN_CoefFourier checks the arguments and integrates A and B as rectangle sums over the samples.
 * It then evaluates the series into the scratch trace S and writes the table through write_table,
 * which commits a result_file only when the table is complete. Finally it overwrites x with the
 * series or the residual. A table that cannot be written is reported but does not stop x being
 * replaced.
 */
#include "fourier_series.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "matrice.h"
#include "path_names.h"
#include "result_file.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

const char kCoefFile[] = "QLN_Fourier_Coef.txt";

// "$QLN_LOG/QLN_Fourier_Coef.txt", or the bare name when QLN_LOG is unset
// or empty.
// Returns 0 when the path does not fit in the buffer.
int coef_path(char path[QLN_PATH])
{
    const char *dir = env_value("QLN_LOG");
    const int n = dir != nullptr ? snprintf(path, QLN_PATH, "%s/%s", dir, kCoefFile)
                                 : snprintf(path, QLN_PATH, "%s", kCoefFile);
    // snprintf returns the length it needed, so a value of QLN_PATH or more means the path was
    // cut.
    return n >= 0 && n < QLN_PATH;
}

// The failure of write_table has been said (" pb to write ...").
const int kSaid = -1;

// Writes the coefficient table beside its name and puts it in place once
// whole. Returns 0; the reason it failed otherwise, or kSaid.
int write_table(const char *path, int ncoef, double f0, const float A[], const float B[])
{
    result_file table;
    FILE *fp = table.open(path);
    if (fp == nullptr)
        return errno;
    fprintf(fp, "Freq_Hz\tA\tB\tsqrt(A*A+B*B)\n");
    // Row k = 0 is never written, so with one coefficient the table is its header line alone.
    for (int k = 1; k < ncoef; k++) {
        const double a = A[k], b = B[k];
        fprintf(fp, "%f\t%f\t%f\t%f\n", k * f0, a, b, std::sqrt(a * a + b * b));
    }
    const int placed = table.try_commit();
    // A positive result means the table was put in place, and a negative one leaves the reason in
    // errno. Zero is taken as a failure already printed, kSaid.
    return placed > 0 ? 0 : (placed < 0 ? errno : kSaid);
}

} // namespace

int QLN_CoefFourier(int mode, int start, int end, int ncoef, int npts, double dt, double f0, float x[])
{
    if (ncoef <= 0 || start < 0 || end <= start || npts < end) {
        printf(" pb in QLN_CoefFourier: ncoef %d, range [%d, %d), npts %d\n", ncoef, start, end, npts);
        return 0;
    }
    // T is the range's duration: 64 samples at dt = 0.5 give T = 32 and 1/T = 0.03125.
    const double T = (end - start) * dt;
    printf(" dF0: %f 1/T:%f\n", f0, 1.0 / T);

    fvecteur A = alloc_fvect(ncoef), B = alloc_fvect(ncoef), S = alloc_fvect(npts);
    if (A == nullptr || B == nullptr || S == nullptr) {
        printf(" insufficient  space for alloc in QLN_CoefFourier ");
        free_fvect(A);
        free_fvect(B);
        free_fvect(S);
        return 0;
    }

    // Coefficients; the sums accumulate in single precision.
    for (int i = start; i < end; i++)
        A[0] = static_cast<float>(A[0] + x[i] * dt);
    // A[0] becomes the mean of the range, starting from the zeros that alloc_fvect gives. For x =
    // 1, 2, 6, 7 with dt = 1, T = 4 and A[0] = 16 / 4 = 4.
    A[0] = static_cast<float>(A[0] / T);
    for (int k = 1; k < ncoef; k++) {
        const double w = 2.0 * M_PI * k * f0;
        for (int i = start; i < end; i++) {
            const double t = (i - start) * dt;
            A[k] = static_cast<float>(A[k] + x[i] * std::cos(w * t) * dt);
            B[k] = static_cast<float>(B[k] + x[i] * std::sin(w * t) * dt);
        }
        // The factor 2/T turns the sums for k >= 1 into amplitudes. B[0] stays zero and is never
        // read.
        A[k] = static_cast<float>(2.0 / T * A[k]);
        B[k] = static_cast<float>(2.0 / T * B[k]);
    }

    // The series over the range.
    for (int i = start; i < end; i++) {
        const double t = (i - start) * dt;
        double s = A[0];
        for (int k = 1; k < ncoef; k++) {
            const double w = 2.0 * M_PI * k * f0;
            s += A[k] * std::cos(w * t) + B[k] * std::sin(w * t);
        }
        // S is indexed like x, which is why it holds npts floats although only [start, end) is
        // filled.
        S[i] = static_cast<float>(s);
    }

    char path[QLN_PATH];
    const int failure = coef_path(path) ? write_table(path, ncoef, f0, A, B) : ENAMETOOLONG;
    const bool written = failure == 0;
    if (written) {
        printf(" %d coeffs computed on %d points\n", ncoef, end - start);
        printf(" coeff of Fourier series and spectrum are written in %s \n", path);
    } else if (failure != kSaid) {
        printf(" pb to write the coefficient table %s: %s\n", printable_text(path).c_str(),
               strerror(failure));
    }

    for (int i = start; i < end; i++)
        x[i] = mode == 0 ? S[i] : static_cast<float>(x[i] - static_cast<double>(S[i]));

    if (written)
        printf(" The signal is plotted with %d coefficients \n \t          Coefficients of Fourier series and "
               "spectrum are written in:  %s\n",
               ncoef, path);
    else
        printf(" The signal is plotted with %d coefficients \n \t          Coefficients of Fourier series and "
               "spectrum could not be written in:  %s\n",
               ncoef, path);
    free_fvect(A);
    free_fvect(B);
    free_fvect(S);
    return 1;
}
