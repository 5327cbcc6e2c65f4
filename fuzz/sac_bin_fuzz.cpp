// The signal library's SAC binary reader on arbitrary bytes. A short or
// unusable header or sample block ends the program with status -1, which
// fuzz_call takes back; the trace read never ends it, and gives samples
// exactly when the plain read does.
#include <cstring>

#include "fuzz_support.h"
#include "libQLN.h"

namespace {

struct call {
    const char *path;
    sac h;
    double t0;
    fvecteur x;
};

void read_trace(void *arg)
{
    call *c = static_cast<call *>(arg);
    c->x = read_sac_bin_ONE_COMP(0, c->path, &c->t0, &c->h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz_write("trace.bin", data, size);
    call c;
    memset(&c, 0, sizeof c);
    c.path = path.c_str();
    sac h2;
    memset(&h2, 0, sizeof h2);
    double t2 = 0.0;
    std::string why;
    fvecteur y = read_sac_bin_trace(c.path, &t2, &h2, &why);
    const bool read = y != nullptr;
    fuzz_require(read || !why.empty(), "no samples and no reason");
    free_fvect(y);
    if (fuzz_call(read_trace, &c) != kFuzzNoExit) {
        fuzz_require(!read, "samples where the plain read gives up");
        return 0;
    }
    fuzz_require(read, "no samples where the plain read gives them");
    fuzz_require(c.x != nullptr, "null for a file that could be opened");
    fuzz_require(c.h.npt >= 0 && 632 + 4 * static_cast<size_t>(c.h.npt) <= size,
                 "more samples than the file holds");
    fuzz_require(strnlen(c.h.staname, sizeof c.h.staname) < sizeof c.h.staname,
                 "KSTNM unterminated");
    fuzz_require(strnlen(c.h.ax, sizeof c.h.ax) < sizeof c.h.ax, "KCMPNM unterminated");
    free_fvect(c.x);
    return 0;
}
