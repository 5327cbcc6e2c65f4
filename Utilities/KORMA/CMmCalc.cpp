// Per-period mantle magnitudes of one station and the result tables.
#include "CMmCalc.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <cerrno>

#include "CMmPath.h"
#include "CUtil.h"
#include "korma_format.h"
#include "mm_accumulator.h"
#include "safe_files.h"
#include "shown_name.h"

namespace {

// One depth's source-correction polynomial: b x^3 + c x^2 + d x + e with
// x = log10 T + a.
struct cs_set {
    // a shifts log10 T before the cubic in b, c, d and e.
    double a, b, c, d, e;
};

const cs_set rayleigh_sets[3] = {
    {-1.8209, 1.6163, -0.83322, 0.42861, 3.7411},   // h < 70 km, every period
    {-2.1565, 0.14174, 2.06812, 0.7004, 3.7761},    // 70 <= h < 200, T >= 100 s
    {-2.4058, 7.6035, 7.7495, -0.078171, 3.9664},   // h >= 200, T >= 190 s
};
// Love, h < 70 km; its shift a is the object's.
const cs_set love_set = {0.0, 0.80263, -0.13524, 0.2857, 3.8112};

// The Rayleigh set for depth h (km) and period T (s); null when none applies.
const cs_set *rayleigh_set(double h, double T)
{
    // For h 150 and T 80, no set applies and the period gets no Rayleigh magnitude; from 70 km
    // down, only long periods have a correction.
    if (h < 70.0)
        return &rayleigh_sets[0];
    if (h < 200.0)
        return T >= 100.0 ? &rayleigh_sets[1] : nullptr;
    return T >= 190.0 ? &rayleigh_sets[2] : nullptr;
}

// For mm 6, the moment is 10^19 N m and Mw is (6 + 3.9) / 1.5 = 6.6.
double moment(double mm) { return pow(10.0, mm + 13.0); }
double moment_magnitude(double mm) { return (mm + 3.9) / 1.5; }

// The three tables of one wave, opened for appending.
struct mm_tables {
    FILE *result, *all, *azim;
};

FILE *open_table(const char *path)
{
    // Every table is opened for appending, so the rows of successive stations collect in the same
    // files.
    FILE *fp = open_output(path, "a");
    if (fp == nullptr) {
        printf(" pb to open %s: %s in calcul_mm ", shown_name(path).c_str(),
               open_failure(errno));
        // The run stops through CUtil with -1 instead of going on without the table.
        CUtil().stop_with_message("calcul_mm", -1);
    }
    return fp;
}

mm_tables open_tables(char wave, const mm_config *cfg, bool headers)
{
    mm_tables t;
    // wave 0 picks the Rayleigh files of cfg, and any other value picks the Love files.
    t.result = open_table(wave == 0 ? cfg->mm_r_result : cfg->mm_l_result);
    t.all = open_table(wave == 0 ? cfg->mm_r_all_res : cfg->mm_l_all_res);
    t.azim = open_table(wave == 0 ? cfg->mm_r_vs_azim : cfg->mm_l_vs_azim);
    // Headers are written only on request; station_mm asks for them only before its first counted
    // station.
    if (headers) {
        format_file(t.result, "#Nbr\tMm\t#\tMw\tMo_N.m__\t%s\tSIG_NOISE\tstation\n",
                wave == 0 ? "Per_sec" : "Per_s");
        // The amplitude unit's column name holds the bytes EF BF BD.
        format_file(t.all, "#FmHz\tMm\t#\tPer_s\tDelta\tAzim\tMw_\tMo___N.m\tSIG_NOISE\tSpe_Ampl_"
                       "\xEF\xBF\xBD"
                       "m.s\tstation\t%s\n",
                wave == 0 ? "G___\tCD" : "G\tCd");
        format_file(t.azim, "#Azim\tMm\t#\tstation\tPer\n");
    }
    return t;
}

void close_tables(const mm_tables &t, char wave, const mm_config *cfg)
{
    CUtil util;
    util.close_result(t.result, wave == 0 ? cfg->mm_r_result : cfg->mm_l_result);
    util.close_result(t.all, wave == 0 ? cfg->mm_r_all_res : cfg->mm_l_all_res);
    util.close_result(t.azim, wave == 0 ? cfg->mm_r_vs_azim : cfg->mm_l_vs_azim);
}

// Figures of the last station when no magnitude was computed.
void clear_last(mm_accumulator *acc)
{
    acc->last_Mm = 0.0;
    acc->last_Mo = 0.0;
    acc->last_period = 0.0;
    acc->last_snr = 0.0;
    acc->idx = 0;
    // no_plateau 1 makes the station count as one without a plateau.
    acc->no_plateau = 1;
}

} // namespace

double CMmCalc::source_correction(double T, double a, double b, double c, double d, double e)
{
    // For T 100 with the shallow Rayleigh set, x = 2 - 1.8209 = 0.1791, and the cubic gives about
    // 3.80.
    const double x = log10(T) + a;
    return b * x * x * x + c * x * x + d * x + e;
}

double CMmCalc::path_attenuation(int nper, double delta, double T, const double *periods,
                                 const int32_t *code, const double *dbloc,
                                 const double (*U)[KORMA_MODEL_PERIODS],
                                 const double (*Q)[KORMA_MODEL_PERIODS])
{
    const double pi = 4.0 * atan(1.0);
    double g[11] = {0.0};
    // The bracket search compares the whole seconds of T, while the interpolation below uses T
    // itself.
    const double Ti = trunc(T); // the brackets test whole seconds
    const int last = nper - 1;
    for (int i = 0; i < nper - 1; i++) {
        for (int j = 0; j < 7; j++) {
            // From the last model period upward, the last column is used without interpolation.
            // Below periods[0] no branch matches, and g[j + 1] stays 0.
            if (Ti >= periods[last]) {
                g[j + 1] = pi / (U[j][last] * Q[j][last] * T);
            } else if (periods[i] <= Ti && Ti < periods[i + 1]) {
                // dp is negative for increasing periods, which gives ordinary linear
                // interpolation: with periods 20 and 40, U values 3 and 4 and T 30, Ui = 3 + 10 *
                // (-1) / (-20) = 3.5.
                const double dp = periods[i] - periods[i + 1];
                const double Ui = U[j][i] + (T - periods[i]) * (U[j][i] - U[j][i + 1]) / dp;
                const double Qi = Q[j][i] + (T - periods[i]) * (Q[j][i] - Q[j][i + 1]) / dp;
                g[j + 1] = pi / (Qi * Ui * T);
            }
        }
    }
    // A zero distance returns 0 before the division.
    if (delta == 0.0)
        return 0.0;
    double sum = 0.0;
    // Segments are read up to the first zero length or KORMA_PATH_ROOM. A code outside 0..10 is
    // skipped, and codes 0 and 8..10 add nothing because only g[1..7] are filled.
    for (int s = 0; s < KORMA_PATH_ROOM && dbloc[s] != 0.0; s++)
        if (code[s] >= 0 && code[s] <= 10)
            sum += dbloc[s] * g[code[s]];
    return sum / delta;
}

double CMmCalc::calcul_mm_R(const char *station, const mm_spectrum *spe, double stla,
                            double stlo, const char *model_name, const mm_config *cfg,
                            mm_accumulator *acc)
{
    return station_mm(0, station, spe, stla, stlo, model_name, cfg, acc);
}

double CMmCalc::calcul_mm_L(const char *station, const mm_spectrum *spe, double stla,
                            double stlo, const char *model_name, const mm_config *cfg,
                            mm_accumulator *acc)
{
    // The Love correction takes its shift from the member a, set here before each Love call; the
    // Rayleigh path uses the shift of its own set.
    a = -2.4058;
    return station_mm(1, station, spe, stla, stlo, model_name, cfg, acc);
}

double CMmCalc::station_mm(char wave, const char *station, const mm_spectrum *spe, double stla,
                           double stlo, const char *model_name, const mm_config *cfg,
                           mm_accumulator *acc)
{
    // C0 is set again on each call, so the constant holds whichever wave runs.
    C0 = -0.90;
    const int n = spe->n;
    const char *name = wave == 0 ? "Rayleigh" : "Love";
    if (n < 1) {
        CUtil().log_and_print(cfg->run_log, " %s: no period in the band, %s Mm not computed\n",
                              station, name);
        clear_last(acc);
        return 0.0;
    }
    double *row = mm_station_row(acc, n);
    if (row == nullptr) {
        // The station count tells the two null cases apart: a full table is logged, and anything
        // else is reported as an allocation failure.
        if (acc->count >= KORMA_MAX_STATIONS)
            CUtil().log_and_print(cfg->run_log, " %s: more than %d stations, %s Mm not computed\n",
                                  station, KORMA_MAX_STATIONS, name);
        else
            printf(" pb to alloc the %s magnitudes of %s\n", name, station);
        clear_last(acc);
        return 0.0;
    }
    std::unique_ptr<mm_path> path(new mm_path());
    CMmPath mp;
    if (wave == 0)
        mp.mm_path_rayleigh(stla, stlo, cfg, path.get(), model_name);
    else
        mp.mm_path_love(stla, stlo, cfg, path.get(), model_name);
    const double pi = 4.0 * atan(1.0);
    // About 111.19 km per degree on a sphere of radius 6371 km.
    const double km_per_degree = pi * 6371.0 / 180.0;
    const double h = cfg->depth_km, delta = path->distance, azim = path->azimuth;
    // Every figure of the station first: one that is not finite (or a
    // magnitude whose moment is not) keeps the station out of every table
    // and of the network statistics.
    std::vector<double> G_of(static_cast<size_t>(n), 0.0), CD_of(static_cast<size_t>(n), 0.0);
    bool finite = true;
    for (int i = 0; i < n; i++) {
        // Signal and ratio are checked for every period, including those outside the period range,
        // so a bad value anywhere leaves the whole station out.
        finite = finite && std::isfinite(spe->signal[i]) && std::isfinite(spe->snr[i]);
        const double T = spe->period[i];
        if (T < cfg->per_min_sec || T > cfg->per_max_sec)
            continue;
        if (wave == 1 && h >= 70.0)
            continue; // no Love magnitude below 70 km
        G = path_attenuation(path->nper, delta, T, path->periods, path->code, path->dbloc,
                             path->U, path->Q);
        // For delta 90 degrees and G 0, sin is 1 and the product is 1.
        const double product =
            sqrt(fabs(sin(delta * pi / 180.0))) * exp(delta * km_per_degree * G);
        if (wave == 0) {
            CD = product;
            // For Rayleigh, CD keeps the product itself, and a product that is not positive gives
            // a distance term of 10000 instead of a logarithm.
            const double distance_term = CD > 0.0 ? log10(CD) : 10000.0;
            const cs_set *set = rayleigh_set(h, T);
            if (set != nullptr) {
                Cs = source_correction(T, set->a, set->b, set->c, set->d, set->e);
                row[i] = log10(spe->signal[i]) + distance_term + Cs + C0;
            }
        } else {
            // For Love, CD holds the logarithm of the product, 0 when it is not positive, so the
            // CD column of the two waves' tables differs in meaning.
            CD = product > 0.0 ? log10(product) : 0.0;
            Cs = source_correction(T, a, love_set.b, love_set.c, love_set.d, love_set.e);
            row[i] = log10(spe->signal[i]) + CD + Cs + C0;
        }
        // G and CD are kept per period so that the writing pass prints them without computing the
        // path terms again.
        G_of[static_cast<size_t>(i)] = G;
        CD_of[static_cast<size_t>(i)] = CD;
        // The moment is tested too: a magnitude of 400 is finite, but 10^413 overflows to
        // infinity.
        finite = finite && std::isfinite(G) && std::isfinite(CD) && std::isfinite(row[i])
                 && std::isfinite(moment(row[i]));
    }
    // This return comes before any table is opened, so a station left out touches no file, and its
    // row is zeroed for the statistics.
    if (!finite) {
        const char *format = "* %s  %s Mm not finite: station left out\n";
        printf(format, station, name);
        CUtil().log_line(cfg->run_log, format, station, name);
        for (int i = 0; i < n; i++)
            row[i] = 0.0;
        clear_last(acc);
        return 0.0;
    }

    // acc->nlines counts only stations that reached this point, so the headers appear once, before
    // the first of them.
    const mm_tables t = open_tables(wave, cfg, acc->nlines == 0);
    for (int i = 0; i < n; i++) {
        const double T = spe->period[i];
        if (T < cfg->per_min_sec || T > cfg->per_max_sec)
            continue;
        // The period is recorded for every in-range period, even where the Love magnitude is
        // skipped below 70 km.
        acc->periods[i] = T;
        if (wave == 1 && h >= 70.0)
            continue;
        // A frequency in mHz: T 50 s gives 20.
        const double f = 1000.0 / T;
        G = G_of[static_cast<size_t>(i)];
        CD = CD_of[static_cast<size_t>(i)];
        const double mm = row[i], Mw = moment_magnitude(mm), Mo = moment(mm);
        // Rayleigh rows go into the all-results table only with a positive magnitude; Love rows
        // always do.
        if (wave == 1 || mm > 0.0)
            format_file(t.all,
                    wave == 0 ? "%5.2f\t%5.2f\t#\t%03.1f\t%03.1f\t%05.1f\t%4.2f\t%1.1E\t%1.1E\t"
                                "%1.2E\t%s\t%1.4E\t%1.4E\n"
                              : "%5.2f\t%5.2f\t#\t%03.1f\t%03.1f\t%05.1f\t%4.2f\t%1.1E\t%1.1E\t"
                                "%1.2E\t%5s\t%1.4E\t%1.4E\n",
                    f, mm, T, delta, azim, Mw, Mo, spe->snr[i], spe->signal[i], station, G, CD);
        if (wave == 0)
            format_stdout("%5s\t%03.1f\t%3.1f\t%1.2E\t%E\t%E\t%5.2f\t%05.1f\t%4.2f\t%1.1E\t%1.1E\n",
                   station, T, delta, spe->signal[i], G, CD, mm, azim, Mw, Mo, spe->snr[i]);
        format_file(t.azim, "%05.1f\t%5.1f\t#\t%s\t%5.1f\n", azim, mm, station, T);
    }
    // A blank line closes this station's block in the all-results table.
    format_file(t.all, "\n");

    // Preliminary choice, which stands where the plateau search does not run.
    acc->last_Mm = mm_max_in_range(0, n, &acc->idx, &acc->last_period, row, spe->period);
    // select_mm_plateau works on acc after the preliminary choice, so last_Mm, idx, last_period
    // and no_plateau hold whichever of the two set them last.
    acc->nper = n;
    select_mm_plateau(wave, n, cfg->sig_noise_min, cfg->per_min_sec, cfg->per_max_sec, h, spe,
                      acc);
    // The moment is taken only after the plateau step, so it belongs to the final magnitude.
    acc->last_Mo = moment(acc->last_Mm);
    // The ratio printed is the one at acc->idx, the chosen period, and "*" marks a station without
    // a plateau.
    format_file(t.result, "%02d\t%5.2f\t#\t%4.1f\t%1.1E\t%5.1f\t%1.1E\t%5s\t%s", acc->nlines,
            acc->last_Mm, moment_magnitude(acc->last_Mm), acc->last_Mo, acc->last_period,
            spe->snr[acc->idx], station, acc->no_plateau ? "*\n" : " \n");
    close_tables(t, wave, cfg);
    // Counted only after the tables are closed; the early returns above leave the count as it was.
    acc->nlines++;
    return acc->last_Mm;
}
