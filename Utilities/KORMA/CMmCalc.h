// The mantle magnitude of one station and one wave type: a magnitude per
// period of the band from the instrument-corrected spectrum, corrected for
// spreading, attenuation along the path and source depth, then the station
// value chosen where the signal stands clear of the noise. Appends the
// station's lines to the result tables and fills the wave's accumulator.
#ifndef KORMA_CMMCALC_H
#define KORMA_CMMCALC_H

#include <cstdint>

#include "korma_model.h"
#include "korma_records.h"

class CMmCalc {
public:
    // Rayleigh magnitude from spe (n, period, signal, snr) into row count and
    // the last-station fields of acc, lines appended to the Rayleigh tables.
    // Returns it; 0.0 for an empty band or past 2000 rows; -1 exit on a table
    // that cannot be opened or written.
    double calcul_mm_R(const char *station, const mm_spectrum *spe, double stla, double stlo,
                       const char *model_name, const mm_config *cfg, mm_accumulator *acc);

    // The same for Love waves with the Love spectra, accumulator and tables;
    // only sources shallower than 70 km get per-period magnitudes.
    double calcul_mm_L(const char *station, const mm_spectrum *spe, double stla, double stlo,
                       const char *model_name, const mm_config *cfg, mm_accumulator *acc);

    // G (per km) of period T along the path: every segment's length times
    // pi/(U Q T) of its region (code c, table row c - 1; codes 1 to 7), over
    // delta. Segments end at the first zero length or the record's room.
    double path_attenuation(int nper, double delta, double T, const double *periods,
                            const int32_t *code, const double *dbloc,
                            const double (*U)[KORMA_MODEL_PERIODS],
                            const double (*Q)[KORMA_MODEL_PERIODS]);

    // b x^3 + c x^2 + d x + e with x = log10 T + a.
    double source_correction(double T, double a, double b, double c, double d, double e);

    // Largest of values[first..end), ties to the later index; writes that
    // index and periods[index]. An empty range gives values[first], index
    // first (first must lie inside both arrays).
    double mm_max_in_range(int first, int end, int *index, double *period, const double *values,
                           const double *periods);

    // Station value (wave 0 Rayleigh, 1 Love) from row count of acc (n long):
    // the largest Mm beyond the first run clear of snr_min, else the short end
    // marked. Fills last_Mm, idx, last_period, last_snr, last_Mo, no_plateau.
    void select_mm_plateau(char wave, int n, double snr_min, double per_min, double per_max,
                           double depth, const mm_spectrum *spe, mm_accumulator *acc);

private:
    // calcul_mm_R (wave 0) and calcul_mm_L (wave 1).
    double station_mm(char wave, const char *station, const mm_spectrum *spe, double stla,
                      double stlo, const char *model_name, const mm_config *cfg,
                      mm_accumulator *acc);

    double Cs = 0.0;      // source correction of the current period
    double C0 = -0.90;    // constant term
    double a = -2.4058;   // shift of the Love source-correction polynomial
    double G = 0.0;       // path-averaged attenuation of the period, per km
    double CD = 0.0;      // Rayleigh: spreading-attenuation product; Love: its log
};

#endif
