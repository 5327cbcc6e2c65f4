// Tests only: a spike event on disk, for whole runs and window selections.
// The epicentre lies at (0, 0) and the stations on the equator to its east,
// so the distance is the station's longitude and the back azimuth 270. The
// Earth model has one region (U 4 km/s, Q 100 at every period, code 1
// everywhere) and the responses are |H| = 1 in displacement ("M"). Every
// record is zero but for one spike at the centre of the Rayleigh signal
// window on the vertical and of the Love signal window on the north
// channel: the corrected spectrum of a window is then flat, a x 10^6 x dt /
// SCALE, its noise spectrum 1.0 (the modulus of zero), and every station
// magnitude follows in closed form from the magnitude formula.
#ifndef KORMA_SPIKE_TEST_UTIL_H
#define KORMA_SPIKE_TEST_UTIL_H

#include <cmath>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "korma_records.h"
#include "model_files.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace spike {

const double kPi = 4.0 * std::atan(1.0);
const double kKmPerDeg = 6371.0 * kPi / 180.0;
const double kU = 4.0, kQ = 100.0;  // the model's one region
const double kScale = 1e6;          // SCALE of every channel: spike = amplitude
const int kWindow = 1215;           // 20.25 minutes at 1 s, an odd count
const int kFft = 2048;              // the FFT length of kWindow
const double kMargin = 100.0;       // SECURE_MARGIN_SEC
const int kLead = 1500;             // record samples before the origin
const double kDepth = 25.0;

// Origin 18/02/2009 21:53:45 UTC in epoch seconds, from the C library.
inline double origin_epoch()
{
    struct tm t = {};
    t.tm_year = 2009 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 18;
    t.tm_hour = 21;
    t.tm_min = 53;
    t.tm_sec = 45;
    return static_cast<double>(timegm(&t));
}

// Periods of the band 60-300 s: 2048 / j s for j = 7 .. 34, decreasing.
inline std::vector<double> band_periods()
{
    std::vector<double> p;
    for (int j = 7; j <= 34; j++)
        p.push_back(static_cast<double>(kFft) / j);
    return p;
}

// Source correction for a source shallower than 70 km.
inline double source_correction(bool love, double T)
{
    const double x = std::log10(T) + (love ? -2.4058 : -1.8209);
    if (love)
        return 0.80263 * x * x * x - 0.13524 * x * x + 0.2857 * x + 3.8112;
    return 1.6163 * x * x * x - 0.83322 * x * x + 0.42861 * x + 3.7411;
}

// Mm(T) - log10 A: spreading and attenuation through the one-region model,
// the source correction and the constant -0.90.
inline double correction(bool love, double delta, double T)
{
    const double G = kPi / (kU * kQ * T);
    return std::log10(std::sqrt(std::fabs(std::sin(delta * kPi / 180.0)))
                      * std::exp(delta * kKmPerDeg * G))
           + source_correction(love, T) - 0.90;
}

// Station magnitude of a flat spectrum of amplitude A: with a plateau (A
// at or above SIG_NOISE_MIN) the largest Mm over band indices 1 .. n-2,
// the later index on a tie; without one the Mm at the short-period end.
inline double station_mm(bool love, double delta, double A, bool plateau, double *period)
{
    const std::vector<double> p = band_periods();
    size_t best = p.size() - 1;
    if (plateau) {
        best = 1;
        for (size_t i = 1; i + 1 < p.size(); i++)
            if (correction(love, delta, p[i]) >= correction(love, delta, p[best]))
                best = i;
    }
    *period = p[best];
    return std::log10(A) + correction(love, delta, p[best]);
}

// Amplitude that gives the station magnitude mm.
inline double amplitude_for(bool love, double delta, double mm, bool plateau)
{
    double T = 0.0;
    return std::pow(10.0, mm - station_mm(love, delta, 1.0, plateau, &T));
}

// Sample of the record (from its start) at the centre of the signal window
// of a station at `delta`: the window opens at origin + travel time - margin.
inline int spike_index(double delta)
{
    return static_cast<int>(std::trunc(kLead + delta * kKmPerDeg / kU - kMargin))
           + (kWindow - 1) / 2;
}

struct Station {
    std::string name;
    double delta;          // degrees east of the epicentre
    double a_z = 0.0;      // spike on the vertical
    double a_n = 0.0;      // spike on the north channel
    bool horizontals = true;
    int cut = 0;           // samples removed from the end of the record
};

// A station whose spikes give Rayleigh and Love magnitudes of 7.
inline Station station(const std::string &name, double delta)
{
    Station s{name, delta};
    s.a_z = amplitude_for(false, delta, 7.0, true);
    s.a_n = amplitude_for(true, delta, 7.0, true);
    return s;
}

// The files of one event in a fresh directory: configuration, data,
// responses, bad-station list and the model.
struct Event {
    TempDir root;
    ModelFiles model;
    std::string cfg_dir, data, resp, tmp;

    Event()
    {
        for (const char *d : {"cfg", "data", "resp", "tmp"})
            mkdir(root.file(d).c_str(), 0700);
        cfg_dir = root.file("cfg");
        data = root.file("data");
        resp = root.file("resp");
        tmp = root.file("tmp");
        model.U = [](int, int) { return kU; };
        model.Q = [](int, int) { return kQ; };
        model.code = [](int, int) { return 1; };
        model.zel();
        write_bad("BADS\n");
        write_ini("");
    }

    void write_bad(const std::string &text) const { write_file(root.file("bad.txt"), text); }

    // The configuration; `extra` lines are appended (a later key wins).
    void write_ini(const std::string &extra) const
    {
        const std::string r = root.path();
        write_file(cfg_dir + "/KORMA_1_17.ini",
                   "RESULT_DIR " + r + "/res\nR_L_DIR " + r + "/rl\nSPE_DIR " + r
                       + "/spe\nLOG_DIR " + r + "/logs\nRESPONSE_DIR " + resp + "\nLOG_FOR_RESP "
                       + r + "/mod\nEARTH_MODEL_DIR " + model.dir.path()
                       + "\nMODEL_NAME zel\nSTATION_BAD " + r
                       + "/bad.txt\nWINDOW_LEN_MINUTE 20.25\nDELTA_MIN_DEG 10\n"
                         "DELTA_MAX_DEG 160\nSECURE_MARGIN_SEC 100\nSIG_NOISE_MIN 1e5\n"
                         "PER_MIN_SEC 60\nPER_MAX_SEC 300\n"
                       + extra);
    }

    // A response of modulus 1 at every frequency (one zero and one pole at
    // -1 rad/s) in displacement.
    void write_response(const Station &s, const char *channel) const
    {
        const auto at = [](std::string label, size_t col, const std::string &v) {
            label.resize(col, ' ');
            return label + v + "\n";
        };
        const std::string t =
            "#\n#\n#\n" + at("B050F03     Station:", 25, s.name) + at("B050F16     Network:", 25, "G")
            + at("B052F03     Location:", 25, "00") + at("B052F04     Channel:", 25, channel)
            + at("B052F22     Start date:", 25, "2000,001,00:00:00")
            + at("B052F23     End date:", 25, "No Ending Time") + "#\n#\n#\n#\n#\n"
            + at("B053F03     Transfer function type:", 51, "A [Laplace]")
            + at("B053F04     Stage sequence number:", 51, "1")
            + at("B053F05     Response in units lookup:", 51, "M - Displacement")
            + at("B053F06     Response out units lookup:", 51, "COUNTS")
            + at("B053F07     A0 normalization factor:", 50, "1.0")
            + at("B053F08     Normalization frequency:", 50, "0.02")
            + at("B053F09     Number of zeroes:", 50, "1")
            + at("B053F14     Number of poles:", 50, "1")
            + "#  Complex zeroes:\n#  i  real  imag  real_error  imag_error\n"
              "B053F10-13  0  -1.0  0.0  0.0  0.0\n"
              "#  Complex poles:\n#  i  real  imag  real_error  imag_error\n"
              "B053F15-18  0  -1.0  0.0  0.0  0.0\n";
        write_file(resp + "/RESP.G." + s.name + ".00." + channel, t);
    }

    // Writes the station's channels (all starting kLead s before the
    // origin) and responses.
    void put(const Station &s) const
    {
        const int iz = spike_index(s.delta);
        const int npts = iz + (kWindow + 1) / 2 + 10 - s.cut;
        const int start = ((21 * 60 + 53) * 60 + 45) - kLead;
        for (const char *c : {"Z", "E", "N"}) {
            if (c[0] != 'Z' && !s.horizontals)
                continue;
            SacAscii a;
            a.station = s.name;
            a.stla = 0.0;
            a.stlo = s.delta;
            a.stel = 12.5;
            a.scale = kScale;
            a.hour = start / 3600;
            a.minute = start / 60 % 60;
            a.second = start % 60;
            a.kcmpnm = std::string("LH") + c;
            a.samples.assign(static_cast<size_t>(npts), 0.0);
            const double spike = c[0] == 'Z' ? s.a_z : c[0] == 'N' ? s.a_n : 0.0;
            if (iz < npts)
                a.samples[static_cast<size_t>(iz)] = spike;
            write_file(data + "/2009.049.21.28.G." + s.name + ".00.LH" + c + ".SAC", a.text());
            write_response(s, (std::string("LH") + c).c_str());
        }
    }

    std::vector<std::string> args(const std::string &format = "SAC_ASCII") const
    {
        return {format, data, "18/02/2009", "21:53:45", "0", "0", "25", "*.LHZ.*", "spike"};
    }
    std::string event_dir() const { return root.file("res/RES_2009_02_18_21_53_spike"); }
};

} // namespace spike

#endif
