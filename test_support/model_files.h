// Tests only: the files of a regionalised Earth model (group velocity, Q
// and periods per region, region grids) written from functions of region,
// period index, grid row and column, and instrument response files, every
// field at its column.
#ifndef QLN_MODEL_FILES_H
#define QLN_MODEL_FILES_H

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_temp_dir.h"

// A number written with every digit it needs to read back the same.
inline std::string exact_text(double v)
{
    char b[40];
    snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// A region grid: nrow x ncol codes, row 0 the band just below 90°N.
struct Grid {
    int nrow, ncol;
    double R;
    std::function<int(int, int)> code; // (row, col) -> 0..9

    // Row by row, one line a row, with or without blanks between codes.
    std::string text(bool blanks = false) const
    {
        std::string t;
        for (int r = 0; r < nrow; r++) {
            for (int c = 0; c < ncol; c++) {
                t += static_cast<char>('0' + code(r, c));
                if (blanks)
                    t += ' ';
            }
            t += '\n';
        }
        return t;
    }
};

// The files of one model in a directory of its own, written from functions
// of region, period index, row and column.
struct ModelFiles {
    TempDir dir;
    std::function<double(int, int)> U = [](int r, int k) { return 3.0 + 0.1 * r + 0.01 * k; };
    std::function<double(int, int)> Q = [](int r, int k) { return 100.0 + 10 * r + k; };
    std::function<double(int)> period = [](int k) { return 20.0 + 10 * k; };
    std::function<int(int, int)> code = [](int r, int c) { return (r + c) % 10; };

    std::string path(const std::string &stem, const std::string &model) const
    {
        return dir.file(stem + "." + model);
    }
    void grid(const std::string &model, int nrow, int ncol) const
    {
        const auto digit = code;
        const Grid g{nrow, ncol, 180.0 / nrow, [digit](int r, int c) { return digit(r, c) % 10; }};
        write_file(path("mod_cro", model), g.text());
    }
    void periods(const std::string &file, int n) const
    {
        std::string t;
        for (int k = 0; k < n; k++)
            t += exact_text(period(k)) + (k % 8 == 7 ? "\n" : " ");
        write_file(file, t + "\n");
    }
    // Blocks of a region name and (period, value) pairs.
    void table(const std::string &file, const std::function<double(int, int)> &v, int regions,
               int n) const
    {
        std::string t;
        for (int r = 0; r < regions; r++) {
            t += "REGION_" + std::to_string(r) + "\n";
            for (int k = 0; k < n; k++)
                t += exact_text(period(k)) + "  " + exact_text(v(r, k)) + "\n";
        }
        write_file(file, t);
    }
    void matrix(const std::string &file, const std::function<double(int, int)> &v, int rows,
                int n) const
    {
        std::string t;
        for (int r = 0; r < rows; r++) {
            for (int k = 0; k < n; k++)
                t += exact_text(v(r, k)) + " ";
            t += "\n";
        }
        write_file(file, t);
    }
    void zel() const
    {
        grid("zel", 36, 72);
        table(path("rvit", "zel"), U, 10, 32);
        table(path("rq", "zel"), Q, 10, 32);
        periods(path("rper", "zel"), 32);
        table(path("lov_vit", "zel"), U, 10, 32);
        table(path("lov_q", "zel"), Q, 10, 32);
        periods(path("lov_per", "zel"), 32);
    }
    void ubo() const
    {
        grid("ubo", 18, 36);
        std::string t;
        for (int k = 0; k < 31; k++) {
            t += exact_text(period(k));
            for (int r = 0; r < 7; r++)
                t += " " + exact_text(U(r, k)) + " " + exact_text(Q(r, k));
            t += "\n";
        }
        write_file(path("RAYL_U_Q_T_550", "ubo"), t);
        matrix(path("lov_vit", "ubo"), U, 7, 13);
        matrix(path("lov_q", "ubo"), Q, 7, 13);
        periods(path("lov_per", "ubo"), 13);
    }
};

struct Root {
    double re, im;
};

// An instrument response file, every field at its column; `line` replaces
// a whole line (0-based) to break the file on purpose.
struct RespFile {
    std::string station = "KONO", network = "G", channel = "LHZ";
    std::string start = "2001,123,00:00:00", end = "No Ending Time";
    std::string type = "A", unit = "M/S";
    double A0 = 1.0, norm_freq = 0.05;
    std::vector<Root> zeros, poles;
    std::map<int, std::string> line;
    std::string eol = "\n";

    static std::string at(const std::string &label, size_t col, const std::string &value)
    {
        std::string t = label;
        t.resize(col, ' ');
        return t + value;
    }
    static std::string row(const char *tag, size_t k, const Root &r)
    {
        char b[160];
        snprintf(b, sizeof b, "%s  %zu  %.17g  %.17g  0.00000E+00  0.00000E+00", tag, k, r.re,
                 r.im);
        return b;
    }
    std::string text() const
    {
        std::vector<std::string> L = {
            "B050F01     Response file", "B050F02     ---", "B050F02     ---",
            at("B050F03     Station:", 20, station), at("B050F16     Network:", 20, network),
            "B052F03     Location:", at("B052F04     Channel:", 20, channel),
            at("B052F22     Start date:", 24, start),
            at("B052F23     End date:", end == "No Ending Time" ? 25 : 24, end),
            "B053F01-02 ----", "B053F01-02 ----", "B053F01-02 ----", "B053F01-02 ----",
            "B053F01-02 ----", at("B053F03     Transfer function type:", 51, type + " [Laplace]"),
            "B053F04     Stage sequence number:                 1",
            at("B053F05     Response in units lookup:", 51, unit + " - Input units"),
            "B053F06     Response out units lookup:             COUNTS - Digital Counts",
            at("B053F07     A0 normalization factor:", 50, exact_text(A0)),
            at("B053F08     Normalization frequency:", 50, exact_text(norm_freq)),
            at("B053F09     Number of zeroes:", 50, std::to_string(zeros.size())),
            at("B053F14     Number of poles:", 50, std::to_string(poles.size())),
            "#              Complex zeroes:",
            "#              i  real          imag          real_error    imag_error"};
        for (size_t k = 0; k < zeros.size(); k++)
            L.push_back(row("B053F10-13", k, zeros[k]));
        L.push_back("#              Complex poles:");
        L.push_back("#              i  real          imag          real_error    imag_error");
        for (size_t k = 0; k < poles.size(); k++)
            L.push_back(row("B053F15-18", k, poles[k]));
        for (const auto &kv : line) {
            if (kv.first < static_cast<int>(L.size()))
                L[static_cast<size_t>(kv.first)] = kv.second;
        }
        std::string t;
        for (const std::string &l : L)
            t += l + eol;
        return t;
    }
};

#endif
