// KORMA's loading of a station from SAC alphanumeric files, on an arbitrary
// vertical-channel file: header reader, samples, search of the horizontals
// (two valid ones lie beside it) and alignment. Scan failures end the
// program with status -1, which fuzz_call takes back.
#include <cstring>

#include "CSacFile.h"
#include "fuzz_support.h"
#include "fuzz_seeds.h"

namespace {

struct call {
    const char *path;
    mm_config *cfg;
    station_record *sta;
    mat big_mat;
};

void load(void *arg)
{
    call *c = static_cast<call *>(arg);
    CSacFile sac;
    c->big_mat = sac.load_station_channels(1, c->path, c->sta, c->cfg);
}

mm_config *config()
{
    static mm_config cfg;
    if (cfg.sac_ascii_dir[0] == '\0') {
        const std::string in = fuzz_subdir("in");
        for (const char *comp : {"LHE", "LHN"}) {
            const std::string text = seed_sac_ascii(comp, 300);
            fuzz_write(std::string("in/2009.049.21.53.G.KONO.00.") + comp + ".SAC",
                       reinterpret_cast<const uint8_t *>(text.data()), text.size());
        }
        strcpy(cfg.sac_ascii_dir, in.c_str());
        strcpy(cfg.debug_log, (fuzz_dir() + "/debug.log").c_str());
    }
    return &cfg;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    mm_config *cfg = config();
    const std::string path = fuzz_write("in/trace.in", data, size);
    static station_record sta;
    memset(&sta, 0, sizeof sta);
    call c = {path.c_str(), cfg, &sta, nullptr};
    remove(cfg->debug_log);
    if (fuzz_call(load, &c) != kFuzzNoExit || c.big_mat == nullptr)
        return 0;
    fuzz_require(sta.nvo == 1 || sta.nvo == 3, "channel count is neither 1 nor 3");
    fuzz_require(sta.npts > 0 && sta.delta > 0.0, "empty window accepted");
    fuzz_require(strnlen(sta.station, sizeof sta.station) < sizeof sta.station,
                 "station unterminated");
    fuzz_require(strnlen(sta.network, sizeof sta.network) < sizeof sta.network,
                 "network unterminated");
    fuzz_require(strnlen(sta.location, sizeof sta.location) < sizeof sta.location,
                 "location unterminated");
    // Every row of the window can be read whole.
    double sum = 0.0;
    for (int k = 0; k < sta.nvo; k++)
        for (int32_t i = 0; i < sta.npts; i++)
            sum += c.big_mat[k][i];
    (void)sum;
    free_mat(c.big_mat);
    return 0;
}
