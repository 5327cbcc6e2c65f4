// tornel's conversion of one SAC alphanumeric trace into a WAV file, on
// arbitrary bytes: the header reader, the samples, both filters, the
// scaling and the writer. A trace that fails is reported and the run goes
// on: it never ends the program, and leaves no WAV file.
#include "fuzz_support.h"
#include "tornel_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both filters run on a trace sampled at 1 s or faster.
    static const init settings = {8000, 1, 16, 0.01, 0.2, 4, 2};
    fuzz_subdir("tornel");
    const std::string trace = fuzz_write("tornel/trace.sac", data, size);
    tornel_wav::convert_checked(trace, settings);
    return 0;
}
