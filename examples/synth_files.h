// Writers of the example event's station files: SAC alphanumeric traces
// and instrument response files.
#ifndef SYNTH_FILES_H
#define SYNTH_FILES_H

#include <string>
#include <vector>

#include "synth_trace.h"

namespace synth {

// What a trace header says about one channel.
struct TraceHeader {
    std::string station, network, location, channel; // KSTNM, KNETWK, KHOLE, KCMPNM
    int year = 0, jday = 0, hour = 0, minute = 0, second = 0, msec = 0; // first sample
    double delta = 1.0;                                // s
    double scale = 1.0;                                // counts per m/s
    double stla = 0, stlo = 0, stel = 0;               // station
    double evla = 0, evlo = 0, evdp = 0;               // event, depth in km
    double origin = 0;                                 // origin time after the first sample, s
    double gcarc = 0, az = 0, baz = 0;                 // degrees
    double cmpaz = 0, cmpinc = 0;                      // orientation, degrees
};

// Writes the SAC alphanumeric file: 30 header lines (5G15.7, 5I10, A8A16,
// 3A8), then the samples five a line (G15.7). False when it cannot.
bool write_sac_ascii(const std::string &path, const TraceHeader &h, const std::vector<double> &x);

// Writes the same trace as a binary SAC file whose every number is
// big-endian (the 632-byte header, then the samples as 32-bit floats).
bool write_sac_bin_be(const std::string &path, const TraceHeader &h, const std::vector<double> &x);

// Writes the response file of one channel: the header lines at the fixed
// lines and columns KORMA reads, then the zeros and poles tables; type 'A'
// (rad/s) or 'B' (Hz, the same response). False when it cannot.
bool write_response(const std::string &path, const TraceHeader &h, const Instrument &ins,
                    char type);

} // namespace synth

#endif
