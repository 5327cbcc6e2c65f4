// KORMA's conversion of one binary SAC file into a SAC alphanumeric file, on
// arbitrary bytes: at most one file is written, and only in the output
// directory, whatever the header's station, network and location codes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CSacFile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static mm_config cfg;
    static std::vector<std::string> before;
    const std::string top = fuzz_subdir("convert");
    const std::string out = fuzz_subdir("convert/out");
    fuzz_subdir("convert/out/deeper");
    if (cfg.sac_ascii_dir[0] == '\0') {
        strcpy(cfg.sac_ascii_dir, out.c_str());
        strcpy(cfg.sac_bin_dir, top.c_str());
    }
    const std::string path = fuzz_write("convert/trace.bin", data, size);
    if (before.empty())
        before = directory_entries(top);

    CSacFile sac;
    const int written = sac.sac_bin_to_ascii(path.c_str(), "trace.bin", &cfg);

    fuzz_require(directory_entries(top) == before, "a file written beside the output directory");
    fuzz_require(directory_entries(out + "/deeper").empty(),
                 "a file written below the output directory");
    std::vector<std::string> made = directory_entries(out);
    made.erase(std::remove(made.begin(), made.end(), "deeper"), made.end());
    fuzz_require(made.size() == static_cast<size_t>(written), "files written != result");
    for (const std::string &m : made)
        remove((out + "/" + m).c_str());
    return 0;
}
