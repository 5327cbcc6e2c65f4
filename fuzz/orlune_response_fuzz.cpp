// orlune's processing of one instrument response file, on arbitrary bytes:
// header, zero and pole tables, transfer function and modulus file. A
// refused file ends the run with status -1, which fuzz_call takes back; it
// leaves no modulus file. A file read leaves one, in the output directory:
// its header line, then 250 rows of finite numbers, the frequencies rising
// over one channel band.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "orlune_run.h"

namespace {

const char kName[] = "RESP.G.KONO.00.LHZ";

struct call {
    const char *resp_dir;
    const char *out_dir;
    resp_header *record;
};

void process(void *arg)
{
    const call *c = static_cast<const call *>(arg);
    process_file(c->resp_dir, c->out_dir, kName, c->record);
}

// Checks the modulus file `name` (without its directory) holding text.
void check_modulus(const std::string &name, const std::string &text)
{
    const std::string stem = name.substr(0, name.size() - 4);
    fuzz_require(name.compare(0, sizeof kName, std::string(kName) + "_") == 0
                     && name.compare(name.size() - 4, 4, ".txt") == 0,
                 "modulus file name");
    const std::string head = "#Freq_Hz\t" + stem + "\n";
    fuzz_require(text.compare(0, head.size(), head) == 0, "modulus header line");
    const char *p = text.c_str() + head.size();
    const double bands[][2] = {{0.001, 80.0}, {0.001, 40.0}, {0.0001, 0.5}, {0.00001, 0.05}};
    double first = 0.0, last = 0.0;
    for (int row = 0; row < 250; row++) {
        char *end = nullptr;
        const double f = strtod(p, &end);
        fuzz_require(end != p && *end == '\t', "modulus row: frequency");
        p = end + 1;
        const double m = strtod(p, &end);
        fuzz_require(end != p && strncmp(end, " \n", 2) == 0, "modulus row: modulus");
        p = end + 2;
        fuzz_require(std::isfinite(f) && std::isfinite(m) && m >= 0.0, "modulus row not finite");
        fuzz_require(row == 0 || f > last, "frequencies not rising");
        if (row == 0)
            first = f;
        last = f;
    }
    fuzz_require(*p == '\0', "more than 250 rows");
    bool band = false;
    for (const auto &b : bands)
        band = band || (first == b[0] && std::fabs(last / b[1] - 1.0) < 1e-5);
    fuzz_require(band, "rows outside every channel band");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One record for every input, as one run keeps it for all its files.
    static resp_header record;
    const std::string top = fuzz_subdir("orlune");
    const std::string out = fuzz_subdir("orlune/modul");
    fuzz_write(std::string("orlune/") + kName, data, size);
    const std::vector<std::string> before = directory_entries(top);
    call c = {top.c_str(), out.c_str(), &record};
    const bool done = fuzz_call(process, &c) == kFuzzNoExit;
    fuzz_require(directory_entries(top) == before, "a file written beside the output directory");
    const std::vector<std::string> made = directory_entries(out);
    fuzz_require(made.size() == (done ? 1u : 0u), "modulus files written != files read");
    if (done)
        check_modulus(made[0], read_file(out + "/" + made[0]));
    fuzz_clear_dir(out);
    return 0;
}
