// Group travel time of a surface wave along the path through the model.
#include "CTpropag.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cerrno>

#include "CUtil.h"
#include "fatal.h"
#include "korma_format.h"
#include "path_names.h"
#include "safe_files.h"
#include "shown_name.h"

namespace {

// Pi as four times atan(1).
const double PI = 4.0 * std::atan(1.0);
// Kilometres in one degree of arc.
const double KM_PER_DEG = 6371.0 * PI / 180.0;

// Sum of K dbloc[j] / U[code[j]][k] over the segments up to the first one of
// length 0.
double travel_time(int k, const int32_t *code, const double *dbloc,
                   const double (*U)[KORMA_MODEL_PERIODS])
{
    double t = 0.0;
    // Each segment contributes its length in kilometres over the group velocity of its region at
    // period index k; for example, 5 degrees at 3.31 km/s gives 556.0 / 3.31 ≈ 168.0 s.
    for (int j = 0; j < KORMA_PATH_SEGMENTS && dbloc[j] != 0.0; j++)
        t += KM_PER_DEG * dbloc[j] / U[code[j]][k];
    return t;
}

} // namespace

double CTpropag::Calcul_Tpropag_R_L(int wave, int period, double per_min, double per_max,
                                    double epi_lat, double epi_lon, double sta_lat,
                                    double sta_lon, const char *station, const char *model_dir,
                                    const char *log_dir, const char *model)
{
    (void)per_min; // the band's short end does not limit the fastest period
    int32_t code[KORMA_PATH_SEGMENTS] = {};
    double dbloc[KORMA_PATH_SEGMENTS] = {};
    double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS] = {};
    double Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS] = {};
    double periods[KORMA_MODEL_PERIODS] = {};
    // Returned unchanged when no period passes the per_max test.
    double tmin = 1e20;
    int best = 0;

    const std::string log_path = join_path(std::string(log_dir), "tps_surface.log");
    // Opened for appending, so each call adds its lines after those of earlier calls.
    FILE *log = open_output(log_path.c_str(), "a");
    if (log == nullptr)
        qln_fatal("\nERROR in function Calcul_Tpropag_R_L \npb to open  %s: %s\n",
                  shown_name(log_path.c_str()).c_str(), open_failure(errno));
    format_file(log, "\nSTATION : %s ", station);

    const bool love = wave != 0;
    const std::string vel = model_file(model_dir, love ? "lov_vit" : "rvit", model);
    const std::string per = model_file(model_dir, love ? "lov_per" : "rper", model);
    const earth_model *m = find_earth_model(model);
    int nper = 0;
    // Models without region names read the Love velocities as a matrix plus a separate period
    // file, and the Rayleigh ones from one file holding periods, U and Q. For an unknown model,
    // nper stays 0, nothing is read and no path is built.
    if (m != nullptr && !m->named_regions) {
        if (love) {
            nper = m->love_periods;
            read_model_matrix(vel.c_str(), m->regions, nper, U);
            read_model_periods(per.c_str(), nper, periods);
        } else {
            nper = m->rayl_periods;
            const std::string uqt = model_file(model_dir, "RAYL_U_Q_T_550", model);
            read_rayl_u_q_t(uqt.c_str(), m->regions, nper, U, Q, periods);
        }
    } else if (m != nullptr) {
        nper = love ? m->love_periods : m->rayl_periods;
        // Passing the log makes this reader echo the velocity table into tps_surface.log.
        read_model_table(vel.c_str(), m->regions, nper, U, log);
        read_model_periods(per.c_str(), nper, periods);
    }

    CUtil util;
    double delta = 0.0;
    const double azim = util.dist_azimuth(&delta, epi_lat, epi_lon, sta_lat, sta_lon);
    format_file(log, "lat_s : %f lon_s : %f lat_e: %f lon_e: %f  delta: %f azim: %f \n", sta_lat,
            sta_lon, epi_lat, epi_lon, delta, azim);
    if (m != nullptr) {
        const std::string grid = model_file(model_dir, "mod_cro", model);
        // Fills code and dbloc with the region and the length of each segment of the path through
        // the model grid.
        Cobloc2(epi_lat, epi_lon, sta_lat, sta_lon, azim, delta, code, dbloc, grid.c_str(),
                m->nrow, m->ncol, m->R, log_dir);
    }

    if (period != 0) {
        // The first period whose whole seconds match; without a period
        // table there is no time to give.
        int k = 0;
        // Only whole seconds are compared, so 40.7 matches 40; with no match, index 0 is used.
        while (k < nper && std::trunc(periods[k]) != static_cast<double>(period))
            k++;
        if (k == nper)
            k = 0;
        CUtil().close_result(log, log_path.c_str());
        // Without any periods read, there is no velocity to divide by, so 1e20 stands for no time.
        return nper > 0 ? travel_time(k, code, dbloc, U) : 1e20;
    }
    for (int k = 0; k < nper; k++) {
        if (periods[k] > per_max)
            continue;
        const double t = travel_time(k, code, dbloc, U);
        // `<=` lets a later period replace an earlier one of equal time.
        if (t <= tmin) {
            tmin = t;
            best = k;
        }
    }
    // If no period passed, this reports tmin as 1e20 and periods[0].
    format_file(log, "%s tps prop mini : %f delta: %f vit_moyenne: %f periode la plus rapide:%3.0f\n",
            love ? " LOVE: " : "Rayl:", tmin, delta, delta * KM_PER_DEG / tmin, periods[best]);
    CUtil().close_result(log, log_path.c_str());
    return tmin;
}
