// KORMA's bad-station test on arbitrary bytes: the first line is the station
// name (at most 31 characters, as a station record holds), the rest is the
// bad-station file.
#include <cstring>

#include "CUtil.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *nl = static_cast<const uint8_t *>(memchr(data, '\n', size));
    const size_t name_len = nl != nullptr ? static_cast<size_t>(nl - data) : size;
    char station[32];
    const size_t kept = name_len < sizeof station ? name_len : sizeof station - 1;
    memcpy(station, data, kept);
    station[kept] = '\0';
    const size_t skip = nl != nullptr ? name_len + 1 : size;
    const std::string path = fuzz_write("bad.txt", data + skip, size - skip);

    CUtil util;
    const bool listed = util.station_in_list(station, path.c_str());
    // A listed name is one whole word of the file.
    if (listed) {
        const std::string text(reinterpret_cast<const char *>(data + skip), size - skip);
        fuzz_require(station[0] != '\0' && text.find(station) != std::string::npos,
                     "listed, but not in the file");
    }
    return 0;
}
