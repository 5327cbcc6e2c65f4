// KORMA's great-circle path through the region grid, on an arbitrary grid
// file and geometry: the first line holds the epicentre and the station
// (latitude and longitude in degrees) and the model ("ubo" or "zel"), the
// rest is the grid. Positions are those the command line and the SAC
// header reader let through: latitudes within -90..90, longitudes within
// -720..720.
// An unreadable grid ends the program with status -1, which fuzz_call
// takes back.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CMmPath.h"
#include "fuzz_seeds.h"
#include "fuzz_support.h"

namespace {

struct call {
    const mm_config *cfg;
    double sta_lat, sta_lon;
    const char *model;
    mm_path path;
};

void trace(void *arg)
{
    call *c = static_cast<call *>(arg);
    CMmPath p;
    p.mm_path_rayleigh(c->sta_lat, c->sta_lon, c->cfg, &c->path, c->model);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static mm_config cfg;
    if (cfg.earth_model_dir[0] == '\0') {
        strcpy(cfg.earth_model_dir, fuzz_subdir("earth").c_str());
        strcpy(cfg.log_dir, fuzz_subdir("logs").c_str());
        for (const seed_file &f : seed_model_files())
            if (f.name.rfind("mod_cro", 0) != 0)
                fuzz_write("earth/" + f.name, reinterpret_cast<const uint8_t *>(f.bytes.data()),
                           f.bytes.size());
    }
    const uint8_t *nl = static_cast<const uint8_t *>(memchr(data, '\n', size));
    if (nl == nullptr)
        return 0;
    const std::string first(reinterpret_cast<const char *>(data), static_cast<size_t>(nl - data));
    static call c;
    memset(&c.path, 0, sizeof c.path);
    char model[8] = "";
    if (sscanf(first.c_str(), "%lf %lf %lf %lf %7s", &cfg.epi_lat, &cfg.epi_lon, &c.sta_lat,
               &c.sta_lon, model) != 5)
        return 0;
    if (strcmp(model, "ubo") != 0 && strcmp(model, "zel") != 0)
        return 0;
    if (!(std::fabs(cfg.epi_lat) <= 90.0 && std::fabs(c.sta_lat) <= 90.0)
        || !(std::fabs(cfg.epi_lon) <= 720.0) || !(std::fabs(c.sta_lon) <= 720.0))
        return 0;
    const size_t skip = static_cast<size_t>(nl - data) + 1;
    fuzz_write(std::string("earth/mod_cro.") + model, data + skip, size - skip);
    remove((std::string(cfg.log_dir) + "/cobloc.log").c_str());
    c.cfg = &cfg;
    c.model = model;
    if (fuzz_call(trace, &c) != kFuzzNoExit)
        return 0;
    int n = 0;
    double sum = 0.0;
    while (n < KORMA_PATH_ROOM && c.path.dbloc[n] != 0.0)
        sum += c.path.dbloc[n++];
    fuzz_require(n <= KORMA_PATH_SEGMENTS, "more than 100 segments");
    for (int k = 0; k < n; k++)
        fuzz_require(c.path.code[k] >= 0 && c.path.code[k] <= 9, "region code out of 0..9");
    if (std::isfinite(c.path.distance))
        fuzz_require(std::fabs(sum - c.path.distance) < 1e-6, "segments do not add up");
    return 0;
}
