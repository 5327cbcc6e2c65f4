// Tests only: SAC trace files built field by field, as text (alphanumeric)
// or byte by byte (binary, every number big-endian).
#ifndef QLN_SAC_FILES_H
#define QLN_SAC_FILES_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// A SAC alphanumeric trace: the header fields the readers use, the
// samples, any header line replaced whole (1-based) and the text after the
// header replaced as it stands, to break the file on purpose.
struct SacAscii {
    double delta = 1.0, depmin = -12345.0, depmax = -12345.0, scale = 1.0;
    double stla = -21.2, stlo = -175.2, stel = 40.0;
    int year = 2009, jday = 49, hour = 21, minute = 53, second = 0, msec = 0;
    int npts = -1; // -1: the number of samples
    std::string station = "KONO", kevnm = "-12345", khole = "00", kcmpnm = "LHZ",
                knetwk = "G";
    std::vector<double> samples;
    std::map<int, std::string> line;
    int header_lines = 30;      // fewer: the file ends inside its header
    std::string body;           // not empty: the text after the header
    std::string eol = "\n";
    // The columns of the numeric lines: floats (header lines 1-14),
    // integers (15-22), samples. A writer that fills its column ("%15.8E")
    // leaves no blank before a minus sign.
    const char *real_column = "%15.7g";
    const char *int_column = "%10d";
    const char *sample_column = "%15.7g";
    std::string mark; // bytes before the first line (a byte-order mark)

    std::string text() const
    {
        char buf[256];
        std::string out = mark;
        const std::string reals = std::string(real_column) + real_column + real_column
                                  + real_column + real_column;
        const std::string ints =
            std::string(int_column) + int_column + int_column + int_column + int_column;
        for (int n = 1; n <= header_lines; n++) {
            if (line.count(n) != 0) {
                out += line.at(n) + eol;
                continue;
            }
            if (n == 1)
                snprintf(buf, sizeof buf, reals.c_str(), delta, depmin, depmax, scale, -12345.0);
            else if (n == 7)
                snprintf(buf, sizeof buf, reals.c_str(), -12345.0, stla, stlo, stel, -12345.0);
            else if (n <= 14)
                snprintf(buf, sizeof buf, reals.c_str(), -12345.0, -12345.0, -12345.0, -12345.0,
                         -12345.0);
            else if (n == 15)
                snprintf(buf, sizeof buf, ints.c_str(), year, jday, hour, minute, second);
            else if (n == 16)
                snprintf(buf, sizeof buf, ints.c_str(), msec, 6, -12345, -12345,
                         npts >= 0 ? npts : static_cast<int>(samples.size()));
            else if (n <= 22)
                snprintf(buf, sizeof buf, ints.c_str(), -12345, -12345, -12345, -12345, -12345);
            else if (n == 23)
                snprintf(buf, sizeof buf, "%-8s %-16s", station.c_str(), kevnm.c_str());
            else if (n == 24)
                snprintf(buf, sizeof buf, "%-8s %-8s %-8s", khole.c_str(), "-12345", "-12345");
            else if (n <= 28)
                snprintf(buf, sizeof buf, "%-8s %-8s %-8s", "-12345", "-12345", "-12345");
            else if (n == 29)
                snprintf(buf, sizeof buf, "%-8s %-8s %-8s", "-12345", "-12345", kcmpnm.c_str());
            else
                snprintf(buf, sizeof buf, "%-8s %-8s %-8s", knetwk.c_str(), "-12345", "-12345");
            out += std::string(buf) + eol;
        }
        if (header_lines < 30)
            return out;
        if (!body.empty())
            return out + body;
        for (size_t i = 0; i < samples.size(); i++) {
            snprintf(buf, sizeof buf, sample_column, samples[i]);
            out += buf;
            if (i % 5 == 4 || i + 1 == samples.size())
                out += eol;
        }
        return out;
    }
};

// A binary SAC file written byte by byte, every number big-endian: the
// header words (undefined but for the fields a test sets) and the samples.
struct SacBin {
    float fval[70];
    int32_t ival[40];
    char kval[192];
    std::vector<float> samples;
    size_t keep = static_cast<size_t>(-1); // bytes kept of the file

    SacBin()
    {
        for (float &f : fval)
            f = -12345.0f;
        for (int32_t &i : ival)
            i = -12345;
        text(0, 8, "-12345");
        text(8, 16, "-12345");
        for (int off = 24; off < 192; off += 8)
            text(off, 8, "-12345");
        fval[0] = 1.0f;  // DELTA
        fval[3] = 1.0f;  // SCALE
        const int32_t date[] = {2009, 49, 21, 53, 0, 0, 6};
        for (int i = 0; i < 7; i++)
            ival[i] = date[i];
        text(0, 8, "KONO");     // KSTNM
        text(24, 8, "00");      // KHOLE
        text(160, 8, "LHZ");    // KCMPNM
        text(168, 8, "G");      // KNETWK
    }
    // Blank-padded text of `width` bytes at offset `off` of the text fields.
    void text(int off, int width, const std::string &t)
    {
        for (int i = 0; i < width; i++)
            kval[off + i] = i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : ' ';
    }
    static void put_be(std::string &out, uint32_t w)
    {
        out.push_back(static_cast<char>((w >> 24) & 0xff));
        out.push_back(static_cast<char>((w >> 16) & 0xff));
        out.push_back(static_cast<char>((w >> 8) & 0xff));
        out.push_back(static_cast<char>(w & 0xff));
    }
    static uint32_t bits(float f)
    {
        uint32_t w;
        memcpy(&w, &f, 4);
        return w;
    }
    std::string bytes() const
    {
        std::string out;
        for (float f : fval)
            put_be(out, bits(f));
        for (int32_t i : ival)
            put_be(out, static_cast<uint32_t>(i));
        out.append(kval, sizeof kval);
        for (float s : samples)
            put_be(out, bits(s));
        return keep < out.size() ? out.substr(0, keep) : out;
    }
    // With NPTS set to the number of samples.
    std::string file()
    {
        if (ival[9] == -12345)
            ival[9] = static_cast<int32_t>(samples.size());
        return bytes();
    }
};

// A binary SAC file's bytes with the 4 bytes of every number reversed, its
// 192 text bytes (440 to 631) as they were: the file in the other byte
// order.
inline std::string reversed_words(const std::string &in)
{
    std::string out = in;
    for (size_t w = 0; w + 4 <= in.size(); w += 4) {
        if (w >= 440 && w < 632)
            continue;
        for (size_t b = 0; b < 4; b++)
            out[w + b] = in[w + 3 - b];
    }
    return out;
}

// Samples first, first + 1, ...: a trace whose value is its own second.
inline std::vector<double> ramp(double first, int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        v[static_cast<size_t>(i)] = first + i;
    return v;
}

#endif
