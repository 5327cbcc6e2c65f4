// Tests only: instrument response files in the usual text layout, built
// field by field, and the reading of a modulus file back.
#ifndef ORLUNE_TEST_UTIL_H
#define ORLUNE_TEST_UTIL_H

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A response file: three comment lines, station, network, location,
// channel, validity, a comment box, then the poles-and-zeros stage (type
// letter at column 51, numbers from column 51) and the two tables. Any
// line may be replaced whole by its 0-based index to break the file.
struct RespText {
    std::string station = "KONO", network = "XX", location = "00", channel = "BHZ";
    std::string start = "1989,241,00:00:00", end = "No Ending Time";
    char type = 'A';
    double A0 = 1.0, norm_freq = 0.02;
    std::vector<std::pair<double, double>> zeros, poles;
    int nzeros = -1, npoles = -1; // -1: the table sizes
    std::map<int, std::string> line;

    // label, blanks up to column col, value.
    static std::string at(const std::string &label, size_t col, const std::string &value)
    {
        return label + std::string(col > label.size() ? col - label.size() : 0, ' ') + value;
    }
    // A number as the files write them, 7 significant digits.
    static std::string num(double v)
    {
        char text[40];
        snprintf(text, sizeof text, "%+.6E", v);
        return text;
    }
    static std::string row(const char *tag, size_t k, const std::pair<double, double> &r)
    {
        return at(tag, 14, std::to_string(k)) + "  " + num(r.first) + "  " + num(r.second)
               + "  +0.00000E+00  +0.00000E+00";
    }
    std::string text() const
    {
        const int nz = nzeros < 0 ? static_cast<int>(zeros.size()) : nzeros;
        const int np = npoles < 0 ? static_cast<int>(poles.size()) : npoles;
        std::vector<std::string> L = {
            "#",
            "###################################################################",
            "#",
            at("B050F03     Station:", 25, station),
            at("B050F16     Network:", 25, network),
            at("B052F03     Location:", 25, location),
            at("B052F04     Channel:", 25, channel),
            at("B052F22     Start date:", 25, start),
            at("B052F23     End date:", 25, end),
            "#",
            "#                  +-----------------------------------+",
            "#                  |    Response (Poles and Zeros)     |",
            "#                  +-----------------------------------+",
            "#",
            at("B053F03     Transfer function type:", 51,
               std::string(1, type) + (type == 'B' ? " [Analog (Hz)]" : " [Laplace (Rad/sec)]")),
            at("B053F04     Stage sequence number:", 51, "1"),
            at("B053F05     Response in units lookup:", 51, "M/S - Velocity"),
            at("B053F06     Response out units lookup:", 51, "V - Volts"),
            at("B053F07     A0 normalization factor:", 51, num(A0)),
            at("B053F08     Normalization frequency:", 51, num(norm_freq)),
            at("B053F09     Number of zeroes:", 51, std::to_string(nz)),
            at("B053F14     Number of poles:", 51, std::to_string(np)),
        };
        // Each table: its two heading lines, then one row a root.
        const struct {
            const char *name, *tag;
            const std::vector<std::pair<double, double>> &roots;
        } tables[] = {{"zeroes", "B053F10-13", zeros}, {"poles", "B053F15-18", poles}};
        for (const auto &t : tables) {
            L.push_back(std::string("#              Complex ") + t.name + ":");
            L.push_back("#              i  real          imag          real_error    imag_error");
            for (size_t k = 0; k < t.roots.size(); k++)
                L.push_back(row(t.tag, k, t.roots[k]));
        }
        for (const auto &kv : line)
            if (kv.first < static_cast<int>(L.size()))
                L[static_cast<size_t>(kv.first)] = kv.second;
        std::string t;
        for (const std::string &l : L)
            t += l + "\n";
        return t;
    }
};

// A modulus file read back: its header line and its (f, |H|) rows, each
// row checked to be two numbers.
struct ModulusTable {
    std::string header;
    std::vector<std::pair<double, double>> rows;
    bool well_formed = true;

    explicit ModulusTable(const std::string &text)
    {
        std::istringstream in(text);
        std::getline(in, header);
        std::string l;
        while (std::getline(in, l)) {
            double f = 0.0, m = 0.0;
            char rest[8] = "";
            if (sscanf(l.c_str(), "%lE\t%lE %7s", &f, &m, rest) != 2)
                well_formed = false;
            rows.emplace_back(f, m);
        }
    }
};

#endif
