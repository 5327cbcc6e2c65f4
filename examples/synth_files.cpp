/*
 * Writes synthetic traces as SAC files, in both the alphanumeric layout and big-endian binary, and
 * instrument responses as poles-and-zeros text. The two SAC writers share one header built by
 * sac_header from a TraceHeader and the samples, and differ only in how they lay out the floats,
 * integers, text fields and data. write_response writes the same poles, zeros and A0 in rad/s for
 * type A or converted to Hz for type B.
 */
#include "synth_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "synth_earth.h"

namespace synth {

namespace {

// SAC's value for an undefined header word.
const double kUndef = -12345.0;

// SAC header words by index (float block, integer block).
enum {
    // Word indices within the float block and within the integer block.
    F_DELTA = 0, F_DEPMIN = 1, F_DEPMAX = 2, F_SCALE = 3, F_B = 5, F_E = 6, F_O = 7,
    F_STLA = 31, F_STLO = 32, F_STEL = 33, F_STDP = 34, F_EVLA = 35, F_EVLO = 36, F_EVDP = 38,
    F_AZ = 51, F_BAZ = 52, F_GCARC = 53, F_DEPMEN = 56, F_CMPAZ = 57, F_CMPINC = 58,
    I_NZYEAR = 0, I_NVHDR = 6, I_NPTS = 9, I_IFTYPE = 15, I_IZTYPE = 17, I_LEVEN = 35,
    I_LPSPOL = 36, I_LOVROK = 37, I_LCALDA = 38,
};

} // namespace

namespace {

// The header words of a trace of samples x: 70 floats, 40 integers and the
// 23 text fields (KSTNM, KEVNM of 16 characters, then KHOLE to KINST).
struct SacHeader {
    double fl[70];
    int in[40];
    std::string k[23];
};

// x must hold at least one sample for the minimum, maximum and mean.
SacHeader sac_header(const TraceHeader &h, const std::vector<double> &x)
{
    SacHeader s;
    double *fl = s.fl;
    int *in = s.in;
    std::fill(fl, fl + 70, kUndef);
    // Integer words also default to -12345.
    std::fill(in, in + 40, static_cast<int>(kUndef));
    double sum = 0.0;
    for (double v : x)
        sum += v;
    fl[F_DELTA] = h.delta;
    fl[F_DEPMIN] = *std::min_element(x.begin(), x.end());
    fl[F_DEPMAX] = *std::max_element(x.begin(), x.end());
    fl[F_DEPMEN] = sum / static_cast<double>(x.size());
    fl[F_SCALE] = h.scale;
    fl[F_B] = 0.0;
    // With B = 0, E is the time of the last sample: 1000 samples at 1 s end at 999 s.
    fl[F_E] = (static_cast<double>(x.size()) - 1.0) * h.delta;
    fl[F_O] = h.origin;
    fl[F_STLA] = h.stla;
    fl[F_STLO] = h.stlo;
    fl[F_STEL] = h.stel;
    fl[F_STDP] = 0.0;
    fl[F_EVLA] = h.evla;
    fl[F_EVLO] = h.evlo;
    fl[F_EVDP] = h.evdp;
    fl[F_AZ] = h.az;
    fl[F_BAZ] = h.baz;
    fl[F_GCARC] = h.gcarc;
    fl[F_CMPAZ] = h.cmpaz;
    fl[F_CMPINC] = h.cmpinc;
    const int date[] = {h.year, h.jday, h.hour, h.minute, h.second, h.msec};
    // The six date words start at index 0 and are consecutive.
    std::copy(date, date + 6, in + I_NZYEAR);
    in[I_NVHDR] = 6;
    in[I_NPTS] = static_cast<int>(x.size());
    in[I_IFTYPE] = 1; // time series
    in[I_IZTYPE] = 9; // reference time = begin time
    // The logical flags are set true as 1.
    in[I_LEVEN] = 1;
    in[I_LPSPOL] = 1;
    in[I_LOVROK] = 1;
    in[I_LCALDA] = 1;
    const std::string u = "-12345";
    // Text fields default to "-12345". Index 1 (KEVNM) keeps it, while 0, 2, 19 and 20 are KSTNM,
    // KHOLE, KCMPNM and KNETWK in SAC order.
    for (std::string &w : s.k)
        w = u;
    s.k[0] = h.station;
    s.k[2] = h.location;
    s.k[19] = h.channel;
    s.k[20] = h.network;
    return s;
}

// The four bytes of w, most significant first.
void put_be(FILE *f, uint32_t w)
{
    // Each cast keeps the low byte of the shifted word.
    const unsigned char b[4] = {static_cast<unsigned char>(w >> 24),
                                static_cast<unsigned char>(w >> 16),
                                static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w)};
    fwrite(b, 1, 4, f);
}

void put_be_float(FILE *f, double v)
{
    const float x = static_cast<float>(v);
    uint32_t w;
    // Copies the bit pattern of the 32-bit float, which is four bytes on the platforms SAC
    // targets.
    memcpy(&w, &x, 4);
    put_be(f, w);
}

} // namespace

bool write_sac_ascii(const std::string &path, const TraceHeader &h, const std::vector<double> &x)
{
    FILE *f = fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    const SacHeader s = sac_header(h, x);
    // Five words per line: 14 lines of floats, then 8 of integers.
    for (int i = 0; i < 70; i++)
        fprintf(f, "%15.7g%s", s.fl[i], i % 5 == 4 ? "\n" : "");
    for (int i = 0; i < 40; i++)
        fprintf(f, "%10d%s", s.in[i], i % 5 == 4 ? "\n" : "");
    fprintf(f, "%-8s%-16s\n", s.k[0].c_str(), s.k[1].c_str());
    // The remaining 21 fields go three per line, breaking after indices 4, 7 and so on up to 22.
    for (int i = 2; i < 23; i++)
        fprintf(f, "%-8s%s", s.k[i].c_str(), i % 3 == 1 ? "\n" : "");
    // Five samples per line, and the last line ends even when it is short.
    for (size_t i = 0; i < x.size(); i++)
        fprintf(f, "%15.7g%s", x[i], (i % 5 == 4 || i + 1 == x.size()) ? "\n" : "");
    return fclose(f) == 0;
}

bool write_sac_bin_be(const std::string &path, const TraceHeader &h, const std::vector<double> &x)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const SacHeader s = sac_header(h, x);
    // The header is 70 x 4 + 40 x 4 + 192 = 632 bytes, followed by 4 bytes per sample.
    for (double v : s.fl)
        put_be_float(f, v);
    for (int v : s.in)
        put_be(f, static_cast<uint32_t>(v));
    char text[192];
    memset(text, ' ', sizeof text);
    // KEVNM gets 16 bytes and the other 22 fields 8 each (8 + 16 + 21 x 8 = 192). Longer values
    // are cut and shorter ones left space-padded.
    for (int i = 0, off = 0; i < 23; off += (i == 1 ? 16 : 8), i++)
        memcpy(text + off, s.k[i].data(), std::min(s.k[i].size(), size_t(i == 1 ? 16 : 8)));
    fwrite(text, 1, sizeof text, f);
    for (double v : x)
        put_be_float(f, v);
    // ferror catches a failed fwrite, which fclose alone may not report.
    const bool ok = ferror(f) == 0;
    return fclose(f) == 0 && ok;
}

bool write_response(const std::string &path, const TraceHeader &h, const Instrument &ins,
                    char type)
{
    FILE *f = fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    // Type B holds the same response in Hz: roots divided by 2 pi, A0 by
    // (2 pi)^(poles - zeros).
    const double unit = type == 'B' ? 2.0 * kPi : 1.0;
    // For two poles and no zeros, type B divides A0 by (2 pi)^2.
    const double a0 = ins.a0 / std::pow(unit, static_cast<double>(ins.poles.size())
                                                  - static_cast<double>(ins.zeros.size()));
    const char *rule = "#\t\t<< synthetic response of the example event >>";
    // Lines 0-21; the values stand at the columns KORMA reads (25, 51, 50).
    fprintf(f, "#\n%s\n#\n", rule);
    fprintf(f, "%-25s%s\n", "B050F03     Station:", h.station.c_str());
    fprintf(f, "%-25s%s\n", "B050F16     Network:", h.network.c_str());
    fprintf(f, "%-25s%s\n", "B052F03     Location:", h.location.c_str());
    fprintf(f, "%-25s%s\n", "B052F04     Channel:", h.channel.c_str());
    fprintf(f, "%-25s%s\n", "B052F22     Start date:", "2000,001,00:00:00");
    fprintf(f, "%-25s%s\n", "B052F23     End date:", "No Ending Time");
    fprintf(f, "#\n#\t\t+-----------------------------------+\n"
               "#\t\t|  Response (Poles and Zeros)       |\n"
               "#\t\t+-----------------------------------+\n#\n");
    fprintf(f, "%-51s%s\n", "B053F03     Transfer function type:",
            type == 'B' ? "B [Analog (Hz)]" : "A [Laplace Transform (Rad/sec)]");
    fprintf(f, "%-51s%s\n", "B053F04     Stage sequence number:", "1");
    fprintf(f, "%-51s%s\n", "B053F05     Response in units lookup:",
            "M/S - Velocity in Meters Per Second");
    fprintf(f, "%-51s%s\n", "B053F06     Response out units lookup:", "V - Volts");
    fprintf(f, "%-50s%+.5E\n", "B053F07     A0 normalization factor:", a0);
    fprintf(f, "%-50s%+.5E\n", "B053F08     Normalization frequency:", ins.f0);
    fprintf(f, "%-50s%zu\n", "B053F09     Number of zeroes:", ins.zeros.size());
    fprintf(f, "%-50s%zu\n", "B053F14     Number of poles:", ins.poles.size());
    const char *heading = "#\t\t  i  real          imag          real_error    imag_error\n";
    fprintf(f, "#\t\tComplex zeroes:\n%s", heading);
    // Roots are numbered from 0 and written with zero errors.
    for (size_t i = 0; i < ins.zeros.size(); i++)
        fprintf(f, "B053F10-13 %4zu %+.5E %+.5E %+.5E %+.5E\n", i, ins.zeros[i].real() / unit,
                ins.zeros[i].imag() / unit, 0.0, 0.0);
    fprintf(f, "#\t\tComplex poles:\n%s", heading);
    for (size_t i = 0; i < ins.poles.size(); i++)
        fprintf(f, "B053F15-18 %4zu %+.5E %+.5E %+.5E %+.5E\n", i, ins.poles[i].real() / unit,
                ins.poles[i].imag() / unit, 0.0, 0.0);
    return fclose(f) == 0;
}

} // namespace synth
