/*
 * Fills a station's path record for the mantle magnitude. The Rayleigh or Love entry point looks
 * up the named model, reads its group-velocity, Q and period tables into the record, then calls
 * trace for the geometry and segments. trace clears every segment slot first, so slots the grid
 * walk leaves alone stay zero-length, and path_attenuation stops at the first of those. An unknown
 * model leaves nper at 0, the tables untouched and only distance and azimuth set.
 */
#include "CMmPath.h"

#include <string>

#include "CTpropag.h"
#include "CUtil.h"

void CMmPath::trace(double sta_lat, double sta_lon, const mm_config *cfg, mm_path *path,
                    const char *model)
{
    // Cleared before the early return below, so a record reused for another station keeps none of
    // its earlier segments.
    for (int k = 0; k < KORMA_PATH_ROOM; k++) {
        path->code[k] = 0;
        path->dbloc[k] = 0.0;
    }
    CUtil util;
    // dist_azimuth returns the azimuth and writes the distance through its first argument.
    path->azimuth =
        util.dist_azimuth(&path->distance, cfg->epi_lat, cfg->epi_lon, sta_lat, sta_lon);
    const earth_model *m = find_earth_model(model);
    if (m == nullptr)
        return;
    const std::string grid = model_file(cfg->earth_model_dir, "mod_cro", model);
    CTpropag tp;
    tp.Cobloc2(cfg->epi_lat, cfg->epi_lon, sta_lat, sta_lon, path->azimuth, path->distance,
               path->code, path->dbloc, grid.c_str(), m->nrow, m->ncol, m->R, cfg->log_dir);
}

void CMmPath::mm_path_rayleigh(double sta_lat, double sta_lon, const mm_config *cfg,
                               mm_path *path, const char *model)
{
    const char *dir = cfg->earth_model_dir;
    const earth_model *m = find_earth_model(model);
    CTpropag tp;
    path->nper = m != nullptr ? m->rayl_periods : 0;
    // A model without named regions keeps U, Q and periods in one combined file; otherwise they
    // come from three separate tables.
    if (m != nullptr && !m->named_regions) {
        tp.read_rayl_u_q_t(model_file(dir, "RAYL_U_Q_T_550", model).c_str(), m->regions,
                           path->nper, path->U, path->Q, path->periods);
    } else if (m != nullptr) {
        tp.read_model_table(model_file(dir, "rvit", model).c_str(), m->regions, path->nper,
                            path->U);
        tp.read_model_table(model_file(dir, "rq", model).c_str(), m->regions, path->nper,
                            path->Q);
        tp.read_model_periods(model_file(dir, "rper", model).c_str(), path->nper, path->periods);
    }
    trace(sta_lat, sta_lon, cfg, path, model);
}

void CMmPath::mm_path_love(double sta_lat, double sta_lon, const mm_config *cfg, mm_path *path,
                           const char *model)
{
    const char *dir = cfg->earth_model_dir;
    const earth_model *m = find_earth_model(model);
    CTpropag tp;
    path->nper = m != nullptr ? m->love_periods : 0;
    const std::string vit = model_file(dir, "lov_vit", model);
    const std::string q = model_file(dir, "lov_q", model);
    // The same flag chooses matrix or table reads for the Love tables; for any known model, the
    // periods come from the lov_per file.
    if (m != nullptr && !m->named_regions) {
        tp.read_model_matrix(vit.c_str(), m->regions, path->nper, path->U);
        tp.read_model_matrix(q.c_str(), m->regions, path->nper, path->Q);
    } else if (m != nullptr) {
        tp.read_model_table(vit.c_str(), m->regions, path->nper, path->U);
        tp.read_model_table(q.c_str(), m->regions, path->nper, path->Q);
    }
    if (m != nullptr)
        tp.read_model_periods(model_file(dir, "lov_per", model).c_str(), path->nper,
                              path->periods);
    trace(sta_lat, sta_lon, cfg, path, model);
}
