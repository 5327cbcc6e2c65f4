// KORMA's instrument response correction on an arbitrary response file:
// header, zero and pole tables, transfer function, modulus file. A refused
// file ends the program with status -1, which fuzz_call takes back.
#include <cstring>

#include "CResponse.h"
#include "fuzz_support.h"

namespace {

const char kName[] = "RESP.G.KONO.00.LHZ";
const int kBins = 33;

struct call {
    const mm_config *cfg;
    const station_record *sta;
    double spectrum[kBins];
};

void correct(void *arg)
{
    call *c = static_cast<call *>(arg);
    CResponse response;
    response.correct_response(c->cfg, c->sta, kName, kBins, 1.0 / 64.0, c->spectrum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static mm_config cfg;
    static station_record sta;
    static std::string mod_dir;
    if (cfg.response_dir[0] == '\0') {
        strcpy(cfg.response_dir, fuzz_subdir("resp").c_str());
        mod_dir = fuzz_subdir("mod");
        strcpy(cfg.log_for_resp, mod_dir.c_str());
        strcpy(cfg.debug_log, (fuzz_dir() + "/debug.log").c_str());
        sta.delta = 1.0;
        strcpy(sta.location, "00");
    }
    fuzz_write(std::string("resp/") + kName, data, size);
    remove(cfg.debug_log);
    call c = {&cfg, &sta, {}};
    for (double &v : c.spectrum)
        v = 1.0;
    const bool done = fuzz_call(correct, &c) == kFuzzNoExit;
    // One modulus file at most, in the modulus directory.
    const std::vector<std::string> written = fuzz_clear_dir(mod_dir);
    fuzz_require(written.size() <= 1 && (!done || written.size() == 1), "modulus file count");
    if (done)
        fuzz_require(c.spectrum[0] == 1.0, "the zero frequency was corrected");
    return 0;
}
