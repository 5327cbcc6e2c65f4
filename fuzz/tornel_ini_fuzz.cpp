// tornel's configuration file "tornel.ini" on arbitrary bytes. A file read
// gives settings the writer and the filters can use: they then convert a
// fixed trace sampled at 100 Hz (so that corners up to 50 Hz run). A file
// refused leaves the settings as they were.
#include <cmath>
#include <cstring>

#include "Cread_file.h"
#include "fuzz_support.h"
#include "sac_files.h"
#include "tornel_wav.h"

namespace {

struct reading {
    const char *path;
    init *settings;
    int result;
};

void read_ini(void *arg)
{
    reading *r = static_cast<reading *>(arg);
    Cread_file reader;
    r->result = reader.read_init_file(r->path, r->settings);
}

bool order_usable(int order, double corner)
{
    return order >= 0 && order <= TORNEL_MAX_ORDER && (!(corner > 0) || order >= 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string trace;
    if (trace.empty()) {
        SacAscii s;
        s.delta = 0.01;
        for (int i = 0; i < 200; i++)
            s.samples.push_back(1000.0 * sin(0.3 * i) + 10.0 * i);
        const std::string text = s.text();
        fuzz_subdir("tornel");
        trace = fuzz_write("tornel/trace.sac", reinterpret_cast<const uint8_t *>(text.data()),
                           text.size());
    }
    const std::string path = fuzz_write("tornel/tornel.ini", data, size);
    init settings;
    memset(&settings, 0x5a, sizeof settings);
    init before;
    memcpy(&before, &settings, sizeof settings);
    reading r = {path.c_str(), &settings, -2};
    fuzz_require(fuzz_call(read_ini, &r) == kFuzzNoExit, "tornel.ini ended the run");
    fuzz_require(r.result == 1 || r.result == -1, "an existing tornel.ini not read nor refused");
    if (r.result != 1) {
        fuzz_require(memcmp(&settings, &before, sizeof settings) == 0,
                     "settings changed by a refused file");
        return 0;
    }
    fuzz_require(settings.lFrequency >= 1 && settings.iChannel == 1 && settings.iDigit == 16,
                 "rate, channels or width unusable");
    fuzz_require(std::isfinite(settings.dHP_Fc) && std::isfinite(settings.dLP_Fc),
                 "corner not finite");
    fuzz_require(order_usable(settings.iHP_order, settings.dHP_Fc)
                     && order_usable(settings.iLP_order, settings.dLP_Fc),
                 "filter order unusable");
    tornel_wav::convert_checked(trace, settings);
    return 0;
}
