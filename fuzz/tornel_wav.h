// Shared by the tornel targets: one trace converted into a WAV file in a
// directory of its own, and the checks of what was written.
#ifndef QLN_FUZZ_TORNEL_WAV_H
#define QLN_FUZZ_TORNEL_WAV_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Ctornel.h"
#include "fuzz_support.h"

namespace tornel_wav {

struct conversion {
    const char *trace;
    const char *out_dir;
    const init *settings;
    int result;
};

inline void convert(void *arg)
{
    conversion *c = static_cast<conversion *>(arg);
    Ctornel t;
    c->result = t.tornel(c->trace, c->out_dir, c->settings);
}

inline uint32_t le(const std::string &b, size_t at, int width)
{
    uint32_t v = 0;
    for (int k = width - 1; k >= 0; k--)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    return v;
}

// Converts the trace at path into fuzz_dir()/tornel/out with the settings
// and checks the outcome: a trace that fails never ends the run and leaves
// nothing; a converted one leaves one ".wav" file, alone in the directory,
// whose header matches the settings and the file's size. Returns whether
// the trace was converted.
inline bool convert_checked(const std::string &trace, const init &settings)
{
    const std::string top = fuzz_subdir("tornel");
    const std::string out = fuzz_subdir("tornel/out");
    const std::vector<std::string> before = directory_entries(top);
    conversion c = {trace.c_str(), out.c_str(), &settings, -1};
    fuzz_require(fuzz_call(convert, &c) == kFuzzNoExit, "a trace ended the run");
    fuzz_require(c.result == 0 || c.result == 1, "result neither 0 nor 1");
    fuzz_require(directory_entries(top) == before, "a file written beside the output directory");

    const std::vector<std::string> made = directory_entries(out);
    fuzz_require(made.size() == static_cast<size_t>(c.result), "WAV files written != result");
    if (made.empty())
        return false;
    const std::string &name = made[0];
    fuzz_require(name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0,
                 "output not named .wav");
    const std::string wav = read_file(out + "/" + name);
    fuzz_clear_dir(out);
    fuzz_require(wav.size() > 44, "WAV file without samples");
    fuzz_require(wav.compare(0, 4, "RIFF") == 0 && wav.compare(8, 8, "WAVEfmt ") == 0
                     && wav.compare(36, 4, "data") == 0,
                 "WAV tags");
    const uint32_t rate = static_cast<uint32_t>(settings.lFrequency);
    // Bytes a second of one 16-bit channel, formed in 64 bits as the writer
    // forms them: rate * 16 needs more than 32 bits above 268435455.
    const uint64_t bytes_per_sec = static_cast<uint64_t>(rate) * 16 / 8;
    fuzz_require(le(wav, 4, 4) == wav.size() - 8 && le(wav, 40, 4) == wav.size() - 44,
                 "WAV sizes differ from the file's");
    fuzz_require(le(wav, 16, 4) == 16 && le(wav, 20, 2) == 1 && le(wav, 22, 2) == 1
                     && le(wav, 24, 4) == rate && le(wav, 28, 4) == bytes_per_sec
                     && le(wav, 32, 2) == 2 && le(wav, 34, 2) == 16,
                 "WAV format differs from the settings");
    fuzz_require(wav.size() % 2 == 0, "half a 16-bit sample");
    return true;
}

} // namespace tornel_wav

#endif
