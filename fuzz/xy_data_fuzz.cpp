// The two-column file reader on arbitrary bytes: the count of points, then
// the points read twice, all of them and half of them. A readable file
// never ends the run; the reader takes at most the points asked for, all
// finite, the same ones each time, and leaves the slots beyond untouched.
#include <cmath>
#include <vector>

#include "fuzz_support.h"
#include "xy_data.h"

namespace {

const double kUntouched = -7.25;

struct reading {
    const char *path;
    int count;
    std::vector<double> x, y, hx, hy;
    int all, half;
};

void read_points(void *arg)
{
    reading *r = static_cast<reading *>(arg);
    r->count = count_XY_data(r->path);
    if (r->count < 0)
        return;
    const size_t n = static_cast<size_t>(r->count);
    r->x.assign(n + 1, kUntouched);
    r->y.assign(n + 1, kUntouched);
    r->hx.assign(n / 2 + 1, kUntouched);
    r->hy.assign(n / 2 + 1, kUntouched);
    r->all = read_XY_data(r->count + 1, r->path, r->x.data(), r->y.data());
    r->half = read_XY_data(r->count / 2, r->path, r->hx.data(), r->hy.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz_write("points.txt", data, size);
    reading r;
    r.path = path.c_str();
    r.count = -1;
    fuzz_require(fuzz_call(read_points, &r) == kFuzzNoExit, "a readable file ended the run");
    fuzz_require(r.count >= 0 && static_cast<size_t>(r.count) <= size / 3,
                 "more points counted than lines of 3 characters");
    const size_t n = static_cast<size_t>(r.count);
    fuzz_require(r.all == r.count, "read a count other than the one counted");
    fuzz_require(r.half == r.count / 2, "read other than the points asked for");
    for (size_t i = 0; i < n; i++) {
        fuzz_require(std::isfinite(r.x[i]) && std::isfinite(r.y[i]), "a point not finite");
        if (i < n / 2)
            fuzz_require(r.hx[i] == r.x[i] && r.hy[i] == r.y[i], "a point read differently");
    }
    fuzz_require(r.x[n] == kUntouched && r.y[n] == kUntouched && r.hx[n / 2] == kUntouched
                     && r.hy[n / 2] == kUntouched,
                 "a slot beyond the points read was written");
    return 0;
}
