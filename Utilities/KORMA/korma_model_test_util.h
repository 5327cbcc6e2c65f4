// Tests only: the files of a regionalised Earth model written from
// functions of region, period index, grid row and column.
#ifndef KORMA_MODEL_TEST_UTIL_H
#define KORMA_MODEL_TEST_UTIL_H

#include <cstdio>
#include <functional>
#include <string>

#include "test_temp_dir.h"

// %.17g keeps enough digits for the file to read back as the exact double.
inline std::string num(double v)
{
    char b[40];
    snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// The files of one model in a directory of its own, written from functions
// of region, period index, row and column.
struct ModelFiles {
    TempDir dir;
    // Defaults: U(2,5) = 3 + 0.2 + 0.05 = 3.25 km/s, Q(2,5) = 125, period(k) = 20 + 10k so 32
    // periods span 20 to 330 s, code(r,c) = (r+c) % 10.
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
        std::string t;
        for (int r = 0; r < nrow; r++) {
            for (int c = 0; c < ncol; c++)
                t += static_cast<char>('0' + code(r, c) % 10);
            t += '\n';
        }
        write_file(path("mod_cro", model), t);
    }
    void periods(const std::string &file, int n) const
    {
        std::string t;
        for (int k = 0; k < n; k++)
            t += num(period(k)) + (k % 8 == 7 ? "\n" : " ");
        write_file(file, t + "\n");
    }
    // Blocks of a region name and (period, value) pairs.
    void table(const std::string &file, const std::function<double(int, int)> &v, int regions,
               int n) const
    {
        std::string t;
        for (int r = 0; r < regions; r++) {
            // Region blocks are headed REGION_0 to REGION_(regions-1), each followed by its n
            // period-value lines.
            t += "REGION_" + std::to_string(r) + "\n";
            for (int k = 0; k < n; k++)
                t += num(period(k)) + "  " + num(v(r, k)) + "\n";
        }
        write_file(file, t);
    }
    void matrix(const std::string &file, const std::function<double(int, int)> &v, int rows,
                int n) const
    {
        std::string t;
        for (int r = 0; r < rows; r++) {
            for (int k = 0; k < n; k++)
                t += num(v(r, k)) + " ";
            // Every row keeps a trailing blank before its newline.
            t += "\n";
        }
        write_file(file, t);
    }
    void zel() const
    {
        // The zel layout: 36 x 72 grid and 10 regions x 32 periods for Rayleigh and Love, with
        // separate U, Q and period files.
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
        // The ubo Rayleigh file: 31 lines, each a period then U and Q for each of 7 regions, 15
        // numbers a line.
        for (int k = 0; k < 31; k++) {
            t += num(period(k));
            for (int r = 0; r < 7; r++)
                t += " " + num(U(r, k)) + " " + num(Q(r, k));
            t += "\n";
        }
        write_file(path("RAYL_U_Q_T_550", "ubo"), t);
        // Love as plain 7 x 13 matrices with a separate 13-period file.
        matrix(path("lov_vit", "ubo"), U, 7, 13);
        matrix(path("lov_q", "ubo"), Q, 7, 13);
        periods(path("lov_per", "ubo"), 13);
    }
};

#endif
