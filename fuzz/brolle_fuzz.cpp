// brolle's conversion of one binary SAC file, on arbitrary bytes. The file
// is taken exactly when it holds a whole header and the samples its NPTS
// announces (read in the order opposite to the machine's, or in the
// machine's own when the header version reads 6 so); the target then holds the
// header with every number's bytes reversed, the text as it was, and those
// samples reversed. A file refused ends the run with status -1, which
// fuzz_call takes back, and leaves the target as it was, or absent.
#include <cstring>
#include <string>

#include "brolle_run.h"
#include "fuzz_support.h"

namespace {

const size_t kHeader = 632;     // 70 floats, 40 integers, 192 bytes of text
const size_t kNumbers = 110 * 4; // the words reversed
const size_t kNpts = 316;       // NPTS, integer word 9
const size_t kNvhdr = 304;      // NVHDR, integer word 6

struct call {
    const char *in_path;
    const char *target_dir;
};

void convert(void *arg)
{
    const call *c = static_cast<const call *>(arg);
    convert_sac_file(c->in_path, c->target_dir);
}

// Every 4-byte word of b[from, to) reversed.
void reverse_words(std::string &b, size_t from, size_t to)
{
    for (size_t i = from; i + 4 <= to; i += 4) {
        std::swap(b[i], b[i + 3]);
        std::swap(b[i + 1], b[i + 2]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string top = fuzz_subdir("brolle");
    const std::string out = fuzz_subdir("brolle/out");
    const std::string in = fuzz_write("brolle/trace.sac", data, size);
    const std::string target = out + "/trace.sac";
    // An earlier target stays as it was when the input is refused; without
    // one, none is made. Which case by the input's size, to replay alike.
    const std::string earlier = "an earlier conversion";
    fuzz_clear_dir(out);
    if (size % 2 == 0)
        fuzz_write("brolle/out/trace.sac", reinterpret_cast<const uint8_t *>(earlier.data()),
                   earlier.size());

    const std::string input(reinterpret_cast<const char *>(data), size);
    long long npts = -1;
    if (size >= kHeader) {
        // The input's byte order is the reverse of the machine's, unless
        // its header version reads 6 in the machine's own order.
        int32_t version = 0, stored = 0;
        memcpy(&version, data + kNvhdr, 4);
        memcpy(&stored, data + kNpts, 4);
        uint32_t w = 0;
        for (int k = 0; k < 4; k++)
            w = (w << 8) | static_cast<unsigned char>(data[kNpts + static_cast<size_t>(k)]);
        npts = version == 6 ? stored : static_cast<int32_t>(w);
    }
    const bool usable = npts >= 0 && static_cast<unsigned long long>(npts)
                                         <= (size - kHeader) / 4;

    call c = {in.c_str(), out.c_str()};
    const bool done = fuzz_call(convert, &c) == kFuzzNoExit;
    fuzz_require(done == usable, done ? "an unusable file converted" : "a usable file refused");
    fuzz_require(read_file(in) == input, "the input changed");
    fuzz_require(directory_entries(top) == std::vector<std::string>({"out", "trace.sac"}),
                 "a file written beside the target directory");
    const std::vector<std::string> made = directory_entries(out);
    const bool had = size % 2 == 0;
    fuzz_require(made.size() == (done || had ? 1u : 0u), "target files");
    if (!done) {
        if (had)
            fuzz_require(read_file(target) == earlier, "a refused input changed the target");
        return 0;
    }
    std::string expected = input.substr(0, kHeader + 4 * static_cast<size_t>(npts));
    reverse_words(expected, 0, kNumbers);
    reverse_words(expected, kHeader, expected.size());
    fuzz_require(read_file(target) == expected, "target is not the input reversed");
    return 0;
}
