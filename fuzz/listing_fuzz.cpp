// The directory lister's reading of a listing file, on arbitrary bytes: at
// most `max` rows filled, each a terminated name, the other rows untouched.
#include <cstring>

#include "fuzz_support.h"
#include "libQLN.h"

namespace {

const int kRows = 16;
const int kMax = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz_write("wkx_lst_dir.txt", data, size);
    static char names[kRows][QLN_PATH];
    memset(names, 0x5a, sizeof names);
    const int count = read_listing_names(path.c_str(), kMax, names);
    fuzz_require(count >= 0 && count <= kMax, "count out of range");
    for (int i = 0; i < count; i++) {
        const size_t len = strnlen(names[i], QLN_PATH);
        fuzz_require(len < QLN_PATH, "row unterminated");
        fuzz_require(strchr(names[i], '/') == nullptr, "row holds a directory part");
    }
    for (int i = count; i < kRows; i++)
        for (int j = 0; j < QLN_PATH; j++)
            fuzz_require(names[i][j] == 0x5a, "row beyond the count written");
    return 0;
}
