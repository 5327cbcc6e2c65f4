// The signal library's SAC alphanumeric reader on arbitrary bytes. It never
// exits: it returns the samples or null.
#include <cstring>

#include "fuzz_support.h"
#include "libQLN.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz_write("trace.sac", data, size);
    sac h;
    memset(&h, 0, sizeof h);
    double t0 = 0.0;
    fvecteur x = read_sac_ascii_ONE_COMP(1, path.c_str(), &t0, &h);
    fuzz_require(strnlen(h.staname, sizeof h.staname) < sizeof h.staname, "KSTNM unterminated");
    fuzz_require(strnlen(h.ax, sizeof h.ax) < sizeof h.ax, "KCMPNM unterminated");
    if (x != nullptr) {
        fuzz_require(h.npt >= 0, "samples returned for a negative NPTS");
        // The array holds NPTS samples and two closing zeros.
        fuzz_require(x[h.npt] == 0.0f && x[h.npt + 1] == 0.0f, "closing zeros missing");
        free_fvect(x);
    }
    return 0;
}
