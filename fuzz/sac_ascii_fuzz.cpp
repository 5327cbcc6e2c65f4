// The signal library's SAC alphanumeric reader on arbitrary bytes. It never
// exits: it returns the samples or null. The trace read gives the same
// samples or null with a reason.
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
    sac h2;
    memset(&h2, 0, sizeof h2);
    double t2 = 0.0;
    std::string why;
    fvecteur y = read_sac_ascii_trace(path.c_str(), &t2, &h2, &why);
    fuzz_require(y != nullptr || !why.empty(), "no samples and no reason");
    fuzz_require(y == nullptr || x != nullptr, "samples the plain read refuses");
    if (y != nullptr) {
        fuzz_require(memcmp(x, y, sizeof(float) * (static_cast<size_t>(h2.npt) + 2)) == 0,
                     "samples differ from the plain read");
        free_fvect(y);
    }
    if (x != nullptr) {
        fuzz_require(h.npt >= 0, "samples returned for a negative NPTS");
        // The array holds NPTS samples and two closing zeros.
        fuzz_require(x[h.npt] == 0.0f && x[h.npt + 1] == 0.0f, "closing zeros missing");
        free_fvect(x);
    }
    return 0;
}
