#include "Ctornel.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "libQLN.h"
#include "tornel_words.h"

namespace {

struct fvect_free {
    void operator()(float *v) const { free_fvect(v); }
};
typedef std::unique_ptr<float, fvect_free> samples_ptr;

// The npt samples that follow the header in f (whose first line is line
// `line` of the file), at any spacing over any number of lines, each a
// whole finite number. Null after "pb to read data in <file> ..." naming
// the line when one is not, or the file ends before them, or after the
// allocation's message.
samples_ptr read_samples(FILE *f, int32_t npt, int line, const char *file)
{
    // Every sample takes at least one character: a count the rest of the
    // file cannot hold is refused before anything is allocated.
    if (!sac_npts_usable(npt, bytes_left(f))) {
        printf("pb to read data in %s: %d samples cannot fit in the rest of the file\n", file,
               static_cast<int>(npt));
        return nullptr;
    }
    samples_ptr x(alloc_fvect(npt));
    if (x == nullptr) {
        printf("pb to alloc X for%dpoints \n", static_cast<int>(npt));
        return nullptr;
    }
    float *v = x.get();
    std::string text;
    int32_t i = 0;
    for (; i < npt && read_text_line(f, text); line++) {
        for (const std::string &word : text_words(text, word_rule::number_columns)) {
            // Read in single precision, as the samples are held.
            float value = 0.0f;
            const number_scan scan = word_number(word.data(), word.size(), &value);
            if (scan != number_scan::finite) {
                printf("pb to read data in %s line %d: sample %d of %d %s %s\n", file, line,
                       static_cast<int>(i) + 1, static_cast<int>(npt), quoted_word(word).c_str(),
                       number_fault(scan));
                return nullptr;
            }
            v[i++] = value;
            if (i == npt)
                break;
        }
    }
    if (i < npt) {
        printf("pb to read data in %s: the file ends at line %d after %d of %d samples\n", file,
               line - 1, static_cast<int>(i), static_cast<int>(npt));
        return nullptr;
    }
    return x;
}

} // namespace

int Ctornel::tornel(const char *file, const char *target_path, const init *pInit)
{
    if (convert(file, target_path, pInit)) {
        printf(" conversion done\n");
        return 1;
    }
    printf(" conversion of %s failed\n", printable_text(file).c_str());
    return 0;
}

bool Ctornel::convert(const char *path, const char *target_path, const init *pInit)
{
    // Every message names the trace as an echo shows it.
    const std::string shown = printable_text(path);
    const char *file = shown.c_str();
    sac h;
    memset(&h, 0, sizeof h);
    FILE *f = open_input(path, "r");
    if (f == nullptr) {
        printf("%s %s\n", strerror(errno), file);
        return false;
    }
    if (read_header_sac(f, &h, file) != 1) {
        printf("pb to read header \n");
        fclose(f);
        return false;
    }
    if (h.npt <= 0) {
        printf(" pb: NPTS is %d in %s: no samples to convert\n", static_cast<int>(h.npt), file);
        fclose(f);
        return false;
    }
    // The samples start on the line after the 30 header lines.
    samples_ptr samples = read_samples(f, h.npt, 31, file);
    fclose(f);
    if (samples == nullptr)
        return false;
    printf(" file is read \n");

    const int n = h.npt;
    float *x = samples.get();
    QLN_centrage(0, n, x);
    if (!filter(n, h.dt, pInit, file, x))
        return false;
    const float maxi = h_maxi(0, n, x);
    const float mini = h_mini(0, n, x);
    printf(" maxi :%gmini :%g\n", static_cast<double>(maxi), static_cast<double>(mini));
    if (!scale_to_peak(n, maxi, mini, x)) {
        printf(" pb: %s has no finite scale factor (maxi %g, mini %g)\n", file,
               static_cast<double>(maxi), static_cast<double>(mini));
        return false;
    }
    QLN_centrage(0, n, x);

    char wave_filex[TORNEL_NAME];
    if (!wave_file_name(&h, wave_filex, sizeof wave_filex)) {
        printf(" pb: the WAV name of %s does not fit %d characters\n", file, TORNEL_NAME - 1);
        return false;
    }
    // Two traces of one station, component and minute (location codes 00
    // and 10) map to one name: the first one's file is kept.
    const std::string wav_path =
        join_path(std::string(target_path), std::string(wave_filex) + ".wav");
    const auto earlier = written_.find(wav_path);
    if (earlier != written_.end()) {
        printf(" pb: %s maps to the WAV file %s, written in this run for %s: not converted\n",
               file, printable_text(wav_path.c_str()).c_str(), earlier->second.c_str());
        return false;
    }
    // The name holds the header's station name: echoed as text.
    printf(" %s/%swill be created\n", printable_text(target_path).c_str(),
           printable_text(wave_filex).c_str());
    printf(" sampling Freq:\t%ld\n", static_cast<long>(pInit->lFrequency));
    printf(" nbit:\t\t%d\n", pInit->iDigit);
    printf(" channels:\t%d\n", pInit->iChannel);
    printf(" High pass, Fc : %g order: %d\n", pInit->dHP_Fc, pInit->iHP_order);
    printf(" Low  pass, Fc : %g order: %d\n", pInit->dLP_Fc, pInit->iLP_order);
    if (Convert2WaveFile(target_path, wave_filex, pInit->lFrequency, pInit->iDigit,
                         pInit->iChannel, x, &h)
        != IO_SUCCESS)
        return false;
    written_.emplace(wav_path, shown);
    return true;
}

bool Ctornel::filter(int n, double dt, const init *pInit, const char *file, float *x)
{
    // The filters take the corner and the sampling interval in single
    // precision, as the trace is held.
    const float fdt = static_cast<float>(dt);
    const struct {
        double fc;
        int order;
        bool low;
    } passes[] = {{pInit->dHP_Fc, pInit->iHP_order, false},
                  {pInit->dLP_Fc, pInit->iLP_order, true}};
    for (const auto &p : passes) {
        if (!(p.fc > 0))
            continue;
        const char *what = p.low ? "low" : "high";
        if (!(fdt > 0) || !std::isfinite(fdt)) {
            printf(" pb: DELTA %g of %s cannot be used by the %s-pass filter\n", dt, file, what);
            return false;
        }
        const float fc = static_cast<float>(p.fc);
        // At or above the Nyquist frequency the prewarped corner is no
        // longer a corner: the output would not be the trace filtered.
        if (!(static_cast<double>(fc) * fdt < 0.5)) {
            printf(" pb: the %s-pass corner %g Hz is not below the Nyquist frequency %g Hz of %s\n",
                   what, p.fc, 0.5 / fdt, file);
            return false;
        }
        const int done = p.low ? QLN_low_pass(0, n, n, p.order, fc, fdt, x)
                               : QLN_high_pass(0, n, n, p.order, fc, fdt, x);
        if (!done)
            return false;
    }
    for (int i = 0; i < n; i++)
        if (!std::isfinite(x[i])) {
            printf(" pb: the filtered samples of %s are not finite\n", file);
            return false;
        }
    return true;
}

bool Ctornel::scale_to_peak(int n, float maxi, float mini, float *x)
{
    const float m = (std::fabs(maxi) + std::fabs(mini)) / 2;
    const float factor = TORNEL_PEAK / std::fabs(m);
    if (!(std::isfinite(factor) && factor > 0))
        return false;
    for (int i = 0; i < n; i++)
        x[i] *= factor;
    return true;
}

StatusIO Ctornel::Convert2WaveFile(const char *WaveFilePath, const char *WaveFileName,
                                   long lFrequency, int nBit, int nChannel, const float *X,
                                   const sac *pSac)
{
    CWaveFile wav;
    if (!is_name_part(WaveFileName) || wav.SetFileName(WaveFileName) != 0
        || wav.SetFilePath(WaveFilePath) != 0) {
        printf("pb to open:%s/%s: not a usable file name\n", printable_text(WaveFilePath).c_str(),
               printable_text(WaveFileName).c_str());
        return IO_INVALID_FILE_NAME;
    }
    const int32_t npt = pSac->npt;
    const bool usable = npt > 0 && nChannel >= 1 && nChannel <= 2 && (nBit == 8 || nBit == 16)
                        && lFrequency > 0 && lFrequency <= static_cast<long>(UINT32_MAX);
    if (!usable
        || wav.SetUpHeader(static_cast<uint32_t>(npt), static_cast<uint16_t>(nChannel),
                           static_cast<uint32_t>(lFrequency), static_cast<uint16_t>(nBit))
               != 0) {
        printf(" pb: no WAV header for %d samples, %d channel(s), %ld samples/s, %d bits\n",
               static_cast<int>(npt), nChannel, lFrequency, nBit);
        return IO_INVALID_CALL;
    }
    StatusIO s = wav.OpenFile(WRITE);
    if (s != IO_SUCCESS) {
        const int error = errno;
        printf("pb to open:%s/%s.wav: %s\n", printable_text(WaveFilePath).c_str(),
               printable_text(WaveFileName).c_str(), open_failure(error));
        return s;
    }
    errno = 0;
    s = wav.WriteHeader();
    for (int32_t i = 0; i < npt && s == IO_SUCCESS; i++)
        s = wav.WriteSample(X[i]);
    // Only a whole file is put in place (CloseFile says " pb to write" when
    // that fails); one cut short goes with wav, and an earlier file of
    // that name stays as it was.
    if (s == IO_SUCCESS)
        return wav.CloseFile();
    print_write_failure(
        join_path(std::string(WaveFilePath), std::string(WaveFileName) + ".wav").c_str(),
        errno != 0 ? errno : EIO);
    return s;
}
