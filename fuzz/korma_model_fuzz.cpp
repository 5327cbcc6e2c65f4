// KORMA's Earth-model readers on an arbitrary model file: the first byte
// picks which file of the two models the rest replaces, the others are
// valid. Then the path records of both wave types and, for "zel", the
// travel times are computed. A refused file ends the program with status
// -1, which fuzz_call takes back.
#include <cmath>
#include <cstring>

#include "CMmPath.h"
#include "CTpropag.h"
#include "fuzz_seeds.h"
#include "fuzz_support.h"

namespace {

struct call {
    const mm_config *cfg;
    const char *model;
    mm_path path;
};

void compute(void *arg)
{
    call *c = static_cast<call *>(arg);
    CMmPath p;
    p.mm_path_rayleigh(-21.2, -175.2, c->cfg, &c->path, c->model);
    p.mm_path_love(-21.2, -175.2, c->cfg, &c->path, c->model);
    if (strcmp(c->model, "zel") == 0) {
        CTpropag t;
        for (int wave = 0; wave < 2; wave++)
            t.Calcul_Tpropag_R_L(wave, 0, 60.0, 300.0, c->cfg->epi_lat, c->cfg->epi_lon, -21.2,
                                 -175.2, "KONO", c->cfg->earth_model_dir, c->cfg->log_dir,
                                 "zel");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static mm_config cfg;
    static std::vector<seed_file> files;
    static size_t last = 0;
    if (files.empty()) {
        files = seed_model_files();
        strcpy(cfg.earth_model_dir, fuzz_subdir("earth").c_str());
        strcpy(cfg.log_dir, fuzz_subdir("logs").c_str());
        cfg.epi_lat = -27.41;
        cfg.epi_lon = -176.42;
        for (const seed_file &f : files)
            fuzz_write("earth/" + f.name, reinterpret_cast<const uint8_t *>(f.bytes.data()),
                       f.bytes.size());
    }
    // The file the previous input replaced is valid again.
    fuzz_write("earth/" + files[last].name,
               reinterpret_cast<const uint8_t *>(files[last].bytes.data()),
               files[last].bytes.size());
    last = data[0] % files.size();
    fuzz_write("earth/" + files[last].name, data + 1, size - 1);
    const std::string &name = files[last].name;
    const std::string model = name.substr(name.size() - 3);
    remove((std::string(cfg.log_dir) + "/tps_surface.log").c_str());
    remove((std::string(cfg.log_dir) + "/cobloc.log").c_str());

    static call c;
    memset(&c.path, 0, sizeof c.path);
    c.cfg = &cfg;
    c.model = model.c_str();
    if (fuzz_call(compute, &c) != kFuzzNoExit)
        return 0;
    double sum = 0.0;
    for (int k = 0; k < KORMA_PATH_ROOM && c.path.dbloc[k] != 0.0; k++)
        sum += c.path.dbloc[k];
    fuzz_require(std::fabs(sum - c.path.distance) < 1e-6, "segments do not add up");
    return 0;
}
