// Network statistics of one wave type: summary blocks, the mean magnitude
// per period and the Rayleigh straight-line fits.
#include "CMmStat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cerrno>

#include "CNumeric.h"
#include "CUtil.h"
#include "fatal.h"
#include "mm_accumulator.h"
#include "safe_files.h"
#include "shown_name.h"

namespace {

// Network figures of a set of station magnitudes; all 0 when no value is
// above 0.5, so that an empty network prints a defined block.
struct net_figures {
    // All fields start at zero, so a network with no magnitude above 0.5 still prints a defined
    // block of zeros; usable counts the values above 0.5.
    double mean = 0.0, spread = 0.0, Mo = 0.0, Mw = 0.0, mmax = 0.0, mmin = 0.0;
    int imax = 0, imin = 0, usable = 0;
};

net_figures network_figures(CMmStat &stat, int n, const double *values)
{
    net_figures nf;
    for (int i = 0; i < n; i++)
        if (values[i] > 0.5)
            nf.usable++;
    nf.mean = stat.mm_mean_std(n, &nf.spread, values);
    if (nf.usable > 0) {
        nf.Mo = pow(10.0, nf.mean + 13.0);
        nf.Mw = (log10(nf.Mo) - 9.1) / 1.5;
    }
    CUtil util;
    // The extremes and their indices are taken over the same n values as the mean, so after the
    // extrema are removed these indices refer to compacted positions.
    nf.mmax = util.max_with_index(0, n, &nf.imax, values);
    nf.mmin = util.min_with_index(0, n, &nf.imin, values);
    return nf;
}

// Prints the formatted line on the console and appends it to fp.
void both(FILE *fp, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The copy is taken before vprintf reads the arguments, because a va_list cannot be read a second
// time once it has been used.
void both(FILE *fp, const char *format, ...)
{
    va_list ap, aq;
    va_start(ap, format);
    va_copy(aq, ap);
    vprintf(format, ap);
    vfprintf(fp, format, aq);
    va_end(aq);
    va_end(ap);
}

// Periods of the band that the tables read: the last station's band,
// never beyond the periods the accumulator holds.
int band_length(const mm_accumulator *acc)
{
    // The smaller of the last station's band length and the accumulator's period capacity, clamped
    // at zero. With nper 40 and nperiods 30, the tables read 30 periods.
    const int n = acc->nper < acc->nperiods ? acc->nper : acc->nperiods;
    return n > 0 ? n : 0;
}

// Accepted stations whose magnitudes the statistics read.
int station_count(const mm_accumulator *acc)
{
    // Clamped to the rows the accumulator holds, so a count above nsta never makes the loops read
    // past Mm_sta or the rows.
    const int n = acc->count < acc->nsta ? acc->count : acc->nsta;
    return n > 0 ? n : 0;
}

// Mean over the accepted stations of the magnitudes above `floor` at band
// index k; 0.0 when none is.
double period_mean(const mm_accumulator *acc, int nsta, int k, double floor)
{
    // Values at or below floor are skipped. The per-period table passes 0.5 and the line fits pass
    // 0.0.
    double sum = 0.0;
    int m = 0;
    for (int r = 0; r < nsta; r++) {
        const double v = mm_row_value(acc, r, k);
        if (v > floor) {
            sum += v;
            m++;
        }
    }
    return m > 0 ? sum / m : 0.0;
}

// A band index computed in double, truncated toward zero and kept inside
// [0, nper): below 0 (or not a number) gives 0, nper or more gives nper - 1.
int fit_index(double x, int nper)
{
    // The negated test also sends NaN to 0. With nper 10: -0.7 truncates to 0 and gives 0, 12.9
    // gives 9, and 4.6 gives 4.
    x = trunc(x);
    if (!(x > 0.0))
        return 0;
    if (x >= nper)
        return nper - 1;
    return static_cast<int>(x);
}

FILE *open_table(const char *path, const char *mode)
{
    // A failed open ends the run through qln_fatal, so callers never receive a null stream.
    FILE *fp = open_output(path, mode);
    if (fp == nullptr)
        qln_fatal(" pb to open %s: %s\n", shown_name(path).c_str(), open_failure(errno));
    return fp;
}

void write_origin(FILE *fp, const mm_config *cfg, const char *end)
{
    fprintf(fp, "%d/%02d/%02d %02d:%02d:%02.1f%s", cfg->origin_year, cfg->origin_month,
            cfg->origin_day, cfg->origin_hour, cfg->origin_minute, cfg->origin_second, end);
}

} // namespace

// Only values above 0.5 enter the mean and the spread, and the spread divides by m, not m - 1. For
// 6, 6, 6, 6, 9: the mean is 6.6, the squares sum to 4 x 0.36 + 5.76 = 7.2, and the spread is
// sqrt(7.2 / 5) = 1.2.
double CMmStat::mm_mean_std(int n, double *spread, const double *values)
{
    double sum = 0.0;
    int m = 0;
    for (int i = 0; i < n; i++) {
        if (values[i] > 0.5) {
            sum += values[i];
            m++;
        }
    }
    *spread = 0.0;
    if (m == 0)
        return 0.0;
    const double mean = sum / m;
    double ss = 0.0;
    for (int i = 0; i < n; i++)
        if (values[i] > 0.5)
            ss += (values[i] - mean) * (values[i] - mean);
    *spread = sqrt(ss / m);
    return mean;
}

int CMmStat::remove_extrema(int n, double mean, double spread, double *values)
{
    // Compacts values in place and keeps their order. For mean 6.6 and spread 1.2, the band is
    // 4.44 to 8.76, so the 9 goes and 4 values remain.
    const double lo = mean - 1.8 * spread, hi = mean + 1.8 * spread;
    int kept = 0;
    for (int i = 0; i < n; i++)
        if (values[i] >= lo && values[i] <= hi)
            values[kept++] = values[i];
    return kept;
}

void CMmStat::write_mm_vs_period(char wave, const char *path, const mm_accumulator *acc)
{
    // Appends a header and then one row per period, with frequency 1000 / T in mHz; a 25 s period
    // gives 40.00.
    FILE *fp = open_table(path, "a");
    const int nper = band_length(acc), nsta = station_count(acc);
    fprintf(fp, "#Freq_mHz\tMm_%c\tPER_s\tstations:%d\taveraged_on:%d period\n", wave, nsta, nper);
    for (int k = 0; k < nper; k++) {
        const double T = acc->periods[k];
        fprintf(fp, "%5.2f\t%5.3f\t#\t%4.1f\n", 1000.0 / T, period_mean(acc, nsta, k, 0.5), T);
    }
    CUtil().close_result(fp, path);
}

void CMmStat::write_linear_fits(char /*wave*/, const char *path, const mm_accumulator *acc,
                                const mm_config *cfg)
{
    FILE *fp = open_table(path, "a");
    write_origin(fp, cfg, "\t");
    const int nper = band_length(acc), nsta = station_count(acc);
    double slope[3] = {0.0, 0.0, 0.0}, slope_err[3] = {0.0, 0.0, 0.0};
    double icpt[3] = {0.0, 0.0, 0.0}, icpt_err[3] = {0.0, 0.0, 0.0};
    double ax = 0.0;
    // The step df needs two frequencies. Indices below are reached as if the frequencies rose
    // evenly by df from f[0].
    if (nper >= 2) {
        std::vector<double> f(static_cast<size_t>(nper)), M(static_cast<size_t>(nper));
        for (int k = 0; k < nper; k++) {
            f[static_cast<size_t>(k)] = 1000.0 / acc->periods[k];
            M[static_cast<size_t>(k)] = period_mean(acc, nsta, k, 0.0);
        }
        const double df = f[1] - f[0];
        const double fmin_config = 1000.0 / cfg->per_max_sec;
        const double fmax_config = 1000.0 / cfg->per_min_sec;
        // The index of 4 mHz; outside the band it counts as a mean below 8.
        const double i256 = trunc((4.0 - f[0]) / df);
        const bool in_band = i256 >= 0.0 && i256 < nper;
        const int I256 = in_band ? static_cast<int>(i256) : -1;
        const double MM256 = in_band ? M[static_cast<size_t>(I256)] : 0.0;
        // Three fit bands in mHz. The first starts at 3.333 when the 4 mHz mean is below 8, else
        // at 2. Then the second band's start is raised to the configured minimum frequency, and
        // every end is capped at the configured maximum; per_min_sec 100 caps 20 down to 10.
        double lower[3] = {MM256 < 8.0 ? 3.333 : 2.0, 5.0, 2.0};
        double upper[3] = {20.0, 20.0, 10.0};
        if (lower[1] < fmin_config)
            lower[1] = fmin_config;
        for (double &u : upper)
            if (u > fmax_config)
                u = fmax_config;
        printf(" I256 :%d MM256: %4.2f Fmin_config:%f Fmax_config: %f\n", I256, MM256,
               fmin_config, fmax_config);
        for (int b = 0; b < 3; b++)
            printf("F%dmin: %f F%dmax: %f\n", b + 1, lower[b], b + 1, upper[b]);
        int I[3], J[3];
        CNumeric num;
        for (int b = 0; b < 3; b++) {
            // Each band's ends become indices clamped into the band. A band with fewer than three
            // points leaves its slope, intercept and errors at zero.
            I[b] = fit_index((lower[b] - f[0]) / df, nper);
            J[b] = fit_index((upper[b] - f[0]) / df, nper);
            // A straight line with standard errors needs three points.
            if (J[b] - I[b] >= 3)
                num.fit_line(I[b], J[b], &slope[b], &icpt[b], &slope_err[b], &icpt_err[b],
                             f.data(), M.data());
        }
        // The difference between the second and third bands' slopes, scaled by 1000.
        ax = (slope[1] - slope[2]) * 1000.0;
        for (int b = 0; b < 3; b++) {
            printf("I%d:%d J%d:%d %4.1f -> %4.1f a%d :%f   b%d: %4.1f", b + 1, I[b], b + 1, J[b],
                   f[0] + I[b] * df, f[0] + J[b] * df, b + 1, slope[b], b + 1, icpt[b]);
            if (b == 2)
                printf("  ax:%5.1f \n", ax);
            else
                printf("\n");
        }
    }
    // One line is appended per call even when no fit ran, so a band shorter than two periods still
    // writes the origin followed by zeros.
    for (int b = 0; b < 3; b++)
        fprintf(fp, "%05.4f\t%1.1E\t%05.2f\t%1.1E\t", slope[b], slope_err[b], icpt[b], icpt_err[b]);
    fprintf(fp, "%5.1f\n", ax);
    CUtil().close_result(fp, path);
}

int CMmStat::cal_mm_stat(char wave, const char *result_path, mm_accumulator *acc,
                         const mm_config *cfg)
{
    // The result file is opened first. The per-period table and, for Rayleigh only, the line fits
    // are appended before the summary blocks.
    FILE *fp = open_output(result_path, "a");
    if (fp == nullptr) {
        printf(" pb to open %s: %s in calcul_mm ", shown_name(result_path).c_str(),
               open_failure(errno));
        CUtil().stop_with_message("cal_mm_stat", -1);
    }
    write_mm_vs_period(wave, wave == 'R' ? cfg->mm_r_vs_period : cfg->mm_l_vs_period, acc);
    if (wave == 'R')
        write_linear_fits(wave, cfg->res_r_linear_fit, acc, cfg);

    // Holds the clamped count of accepted stations.
    int nsta = station_count(acc);
    net_figures nf = network_figures(*this, nsta, acc->Mm_sta);
    printf("# ");
    write_origin(stdout, cfg, "\n");
    fprintf(fp, "\n\n#Origin time (TU): ");
    write_origin(fp, cfg, "");
    fprintf(fp, "\tlat: %+05.1f lon: %+06.1f depth: %3.0f km %s\n", cfg->epi_lat, cfg->epi_lon,
            cfg->depth_km, cfg->sRegion);

    printf("\n\n#%c: BEFORE removing extrema values : Nsta:%d\n", wave, nsta);
    fprintf(fp, "\n\n#%c: BEFORE removing extrema values:  Nsta:%d\n", wave, nsta);
    both(fp, "#<Mw_%c>:%4.1f <Mm> %4.1f\t<Mo>%6.1E Nm\tNSTA:\t:%d std_ERR:%4.2f\n", wave, nf.Mw,
         nf.mean, nf.Mo, nsta, nf.spread);
    both(fp, "#Mm_max : %4.1f (index:%d)  Mm_min: %4.1f (index:%d)\n\n", nf.mmax, nf.imax,
         nf.mmin, nf.imin);

    // Without a magnitude above 0.5 there is no mean to judge by: none is kept.
    nsta = nf.usable > 0 ? remove_extrema(nsta, nf.mean, nf.spread, acc->Mm_sta) : 0;
    acc->count = nsta;
    // Recomputed on the compacted values, so the block after removal describes only the stations
    // kept.
    nf = network_figures(*this, nsta, acc->Mm_sta);

    both(fp, "#%c: Results AFTER removing extrema values  -- new nber of station :%d\n", wave,
         nsta);
    printf("#<Mw_%c>:%4.1f <Mm> %4.1f\t<Mo>%6.1E Nm\tNSTA:\t:%d std_ERR:%4.2f\n", wave, nf.Mw,
           nf.mean, nf.Mo, nsta, nf.spread);
    fprintf(fp, "#<Mw>:\t%4.1f\t<Mm>\t%4.1f\t<Mo>%6.1E Nm\tNSTA:\t:%d std_ERR:%4.2f\n", nf.Mw,
            nf.mean, nf.Mo, nsta, nf.spread);
    printf("#Mm_max : %4.1f (index:%d)  Mm_min: %4.1f (index:%d)\n", nf.mmax, nf.imax, nf.mmin,
           nf.imin);
    fprintf(fp, "#Mm_max : %4.2f (index:%d)  Mm_min: %4.2f (index:%d)\n", nf.mmax, nf.imax,
            nf.mmin, nf.imin);
    CUtil().close_result(fp, result_path);
    // Always returns 1; a failed open goes to stop_with_message instead of returning.
    return 1;
}
