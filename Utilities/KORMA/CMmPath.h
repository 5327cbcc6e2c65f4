// The path record of a station for its magnitude: geometry, the segments of
// the path through the block grid and the tables of the configured model.
#ifndef KORMA_CMMPATH_H
#define KORMA_CMMPATH_H

#include "korma_model.h"
#include "korma_records.h"

class CMmPath {
public:
    // Fills *path for Rayleigh waves from the model `model` (MODEL_NAME):
    // nper, U, Q, periods, the distance and azimuth from the configured
    // epicentre, and the segments (every other entry zero). Exits -1 on a
    // model or grid file that cannot be opened or read.
    void mm_path_rayleigh(double sta_lat, double sta_lon, const mm_config *cfg, mm_path *path,
                          const char *model);

    // The same with the Love tables.
    void mm_path_love(double sta_lat, double sta_lon, const mm_config *cfg, mm_path *path,
                      const char *model);

private:
    // Zero-fills the segments, then fills distance, azimuth and, for a known
    // model, the segments of the path.
    void trace(double sta_lat, double sta_lon, const mm_config *cfg, mm_path *path,
               const char *model);
};

#endif
