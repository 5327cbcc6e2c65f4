// KORMA's configuration reader and its checks on arbitrary bytes. A line too
// long ends the program with status -1, which fuzz_call takes back.
#include <cstring>

#include "CMmProcess.h"
#include "fuzz_support.h"
#include "korma_run.h"

namespace {

struct call {
    const char *path;
    mm_config *cfg;
};

void read_config(void *arg)
{
    call *c = static_cast<call *>(arg);
    CMmProcess process;
    process.read_config_ini(c->path, c->cfg);
}

bool terminated(const char *field, size_t size)
{
    return strnlen(field, size) < size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz_write("KORMA_1_17.ini", data, size);
    static mm_config cfg;
    memset(&cfg, 0, sizeof cfg);
    call c = {path.c_str(), &cfg};
    if (fuzz_call(read_config, &c) != kFuzzNoExit)
        return 0;
    const char *fields[] = {cfg.result_dir,   cfg.r_l_dir,     cfg.spe_dir,
                            cfg.log_dir,      cfg.response_dir, cfg.log_for_resp,
                            cfg.earth_model_dir, cfg.station_loc, cfg.station_bad};
    for (const char *f : fields)
        fuzz_require(terminated(f, QLN_PATH), "path field unterminated");
    fuzz_require(terminated(cfg.model_name, sizeof cfg.model_name), "MODEL_NAME unterminated");
    if (!check_config(&cfg))
        return 0;
    // An accepted configuration forms the event's paths or says why not.
    cfg.origin_year = 2009;
    cfg.origin_month = 2;
    cfg.origin_day = 18;
    strcpy(cfg.sRegion, "kermadec");
    if (form_run_paths(&cfg))
        fuzz_require(strncmp(cfg.mm_r_result, cfg.result_dir, strlen(cfg.result_dir)) == 0,
                     "result table outside the event directory");
    return 0;
}
