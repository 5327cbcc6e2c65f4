// tornel's conversion of one SAC alphanumeric trace into a 16-bit WAV file:
// mean removed, optional Butterworth high-pass and low-pass, scaled so that
// the mean of the two peak magnitudes becomes 32760, mean removed again.
#ifndef TORNEL_CTORNEL_H
#define TORNEL_CTORNEL_H

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

#include "CWaveFile.h"
#include "sac_header.h"
#include "tornel_records.h"

// The scale that brings the mean of the peak magnitudes to 32760.
#define TORNEL_PEAK 32760.0f

class Ctornel {
public:
    // Converts the trace at path `file` into <target_path>/<name>.wav (name
    // from wave_file_name), with the settings of *pInit, printing its
    // progress (paths and names escaped, printable_text). Returns 1 after
    // " conversion done"; 0 after the failure's own message and
    // " conversion of <file> failed". A failed trace leaves no WAV file
    // behind; nothing stays open or allocated. A WAV file this object has
    // already written for another trace is never replaced: the later trace
    // fails after " pb: <file> maps to the WAV file <path>, written in this
    // run for <earlier file>: not converted" (a file of that name from
    // before is replaced as any output is).
    int tornel(const char *file, const char *target_path, const init *pInit);

    // Reads the 30 header lines of a SAC alphanumeric file from fp_sac into
    // *pSac (DELTA, |SCALE|, B, the station position, the reference time,
    // NPTS, KSTNM, KCMPNM; month and day from the day of the year). Every
    // number of lines 1, 2, 7, 15 and 16 is a whole word (finite, for the
    // reals); NZYEAR, NZJDAY, NZHOUR and NZMIN make a date (year 1 to 9999),
    // B is usable (sac_begin_problem; undefined is 0) and the reference
    // time plus B falls in the years 1 to 9999.
    // Returns 1; 0 or -1 after " pb to read header line N of <file>:
    // <reason>" (" of <file>" when file is given), also for a missing line, one of 4 characters or fewer with
    // its line end, and a file that starts with a UTF-8 byte-order mark. A
    // station name of more than 15 or a component name of more than 7
    // characters, or one holding a control byte, is refused, never cut.
    int read_header_sac(FILE *fp_sac, sac *pSac, const char *file = nullptr);

    // Writes the npt samples of X as <WaveFilePath>/<WaveFileName>.wav,
    // PCM with nBit bits, nChannel channels (samples written once each) and
    // lFrequency samples per second. The header is checked before the file
    // is opened. The file is written beside its name and put in place
    // whole. Any failure prints its message (" pb: no WAV header ...",
    // "pb to open:" and the path, " pb to write " and the path, each with
    // the reason), leaves the name as it was and returns the failing
    // status; else IO_SUCCESS.
    StatusIO Convert2WaveFile(const char *WaveFilePath, const char *WaveFileName,
                              long lFrequency, int nBit, int nChannel, const float *X,
                              const sac *pSac);

    // The WAV base name "%d_%02d_%02d_%02d_%02d_%s_%c": year, month, day,
    // hour and minute of the first sample (the reference time plus B,
    // sac_start_date), station and the component letter (the third
    // character of KCMPNM, or its last for a shorter name). False when it
    // does not fit dst of `size` bytes, or that time is no date.
    bool wave_file_name(const sac *h, char *dst, size_t size);

    // Multiplies x[0..n) by TORNEL_PEAK / m, m = (|maxi| + |mini|) / 2, all
    // in single precision as the samples are. False, x unchanged, when
    // that factor is not a finite positive number (both extrema 0).
    bool scale_to_peak(int n, float maxi, float mini, float *x);

private:
    // The conversion without its closing line; true when written.
    bool convert(const char *path, const char *target_path, const init *pInit);
    // The optional filters of *pInit over x[0..n) at the trace's sampling
    // interval dt. False after a message when a corner is not below the
    // trace's Nyquist frequency, dt cannot be used, a filter cannot run or
    // its output is not finite.
    bool filter(int n, double dt, const init *pInit, const char *file, float *x);

    // The WAV files written by tornel, each with the trace it came from (as
    // shown in messages).
    std::map<std::string, std::string> written_;
};

#endif
