// The path record of a station for its magnitude: geometry, the segments of
// the path through the block grid and the tables of the configured model.
#ifndef KORMA_CMMPATH_H
#define KORMA_CMMPATH_H

#include "korma_model.h"
#include "korma_records.h"

class CMmPath {
public:
    // Fills *path with the Rayleigh tables of `model`, the geometry from the
    // configured epicentre and the path's segments (other entries zero).
    // Exits -1 when a model or grid file cannot be opened or read.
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
