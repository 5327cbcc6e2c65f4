// Tests only: what tyvold's whole-program tests share beyond test_support/:
// a run in a temporary tree (data, work, out, log, tmp) and its checks.
#ifndef TYVOLD_TEST_UTIL_H
#define TYVOLD_TEST_UTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"
#include "text_lines.h"

// Output of a command run through the interpreter in directory dir.
inline std::string command_output(const std::string &dir, const std::string &command, int *status)
{
    const std::string full = "cd '" + dir + "' && " + command + " 2>/dev/null";
    FILE *p = popen(full.c_str(), "r");
    std::string out;
    if (p == nullptr) {
        *status = -1;
        return out;
    }
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

// The numbers "gmt grdinfo -C" gives of the grid at path: x and y ranges,
// z range, increments, columns and rows; empty when it fails.
inline std::vector<double> grid_info(const std::string &path)
{
    int status = 0;
    const std::string info = command_output("/", "gmt grdinfo -C '" + path + "'", &status);
    std::vector<double> v;
    if (status != 0)
        return v;
    // The first field is the file's name.
    size_t a = info.find('\t');
    while (a != std::string::npos && a + 1 < info.size()) {
        v.push_back(std::strtod(info.c_str() + a + 1, nullptr));
        a = info.find('\t', a + 1);
    }
    return v;
}

// A picture read from a binary PPM file (P6, 8 bits a colour): rows from
// the top, three bytes a pixel.
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    const unsigned char *at(int x, int y) const
    {
        return reinterpret_cast<const unsigned char *>(pixels.data())
               + 3 * (static_cast<size_t>(y) * width + x);
    }
};

// The picture in bytes, as ghostscript's ppmraw device writes it (comment
// lines allowed in the header); empty when it is no such file.
inline Picture read_ppm(const std::string &bytes)
{
    Picture pic;
    size_t pos = 0;
    std::vector<std::string> head;
    while (head.size() < 4 && pos < bytes.size()) {
        if (isspace(static_cast<unsigned char>(bytes[pos]))) {
            pos++;
        } else if (bytes[pos] == '#') {
            pos = bytes.find('\n', pos);
        } else {
            size_t end = pos;
            while (end < bytes.size() && !isspace(static_cast<unsigned char>(bytes[end])))
                end++;
            head.push_back(bytes.substr(pos, end - pos));
            pos = end;
        }
    }
    if (head.size() < 4 || head[0] != "P6" || head[3] != "255")
        return pic;
    const int w = atoi(head[1].c_str()), h = atoi(head[2].c_str());
    if (w <= 0 || h <= 0 || bytes.size() - pos - 1 != static_cast<size_t>(w) * h * 3)
        return pic;
    pic.width = w;
    pic.height = h;
    pic.pixels = bytes.substr(pos + 1);
    return pic;
}

// The inside of the frame of tyvold's image (23 by 13 units) in a
// rendered figure, whichever way the page is turned: found from the
// frame's dark sides, the longest dark lines being its long sides (as long
// as the trace panel's) and the image's short sides the only ones 0.45 to
// 0.7 times as long. Kept clear of the frame (4 % across, where the trace
// panel's axis label touches it) and of both ends along the time axis
// (5 %, where the grid's first and last half windows leave the frame
// blank). False when no such frame is found.
inline bool image_box(const Picture &pic, int *x0, int *x1, int *y0, int *y1)
{
    const auto dark = [&](int x, int y) {
        const unsigned char *p = pic.at(x, y);
        return std::max({p[0], p[1], p[2]}) < 96;
    };
    // Longest dark run of each row (or column): its length and start.
    const auto runs = [&](bool rows) {
        const int outer = rows ? pic.height : pic.width, inner = rows ? pic.width : pic.height;
        std::vector<std::pair<int, int>> found(static_cast<size_t>(outer), {0, 0});
        for (int o = 0; o < outer; o++) {
            int len = 0, start = 0;
            for (int i = 0; i < inner; i++) {
                if (rows ? dark(i, o) : dark(o, i)) {
                    if (len++ == 0)
                        start = i;
                    if (len > found[static_cast<size_t>(o)].first)
                        found[static_cast<size_t>(o)] = {len, start};
                } else {
                    len = 0;
                }
            }
        }
        return found;
    };
    const auto rows = runs(true), cols = runs(false);
    int longest_row = 0, longest_col = 0;
    for (const auto &r : rows)
        longest_row = std::max(longest_row, r.first);
    for (const auto &c : cols)
        longest_col = std::max(longest_col, c.first);
    const bool turned = longest_col > longest_row; // long sides vertical
    const double longest = std::max(longest_row, longest_col);
    const auto &across = turned ? rows : cols;
    int lo = -1, hi = -1;
    for (size_t i = 0; i < across.size(); i++)
        if (across[i].first > 0.45 * longest && across[i].first < 0.7 * longest) {
            if (lo < 0)
                lo = static_cast<int>(i);
            hi = static_cast<int>(i);
        }
    if (lo < 0 || hi - lo < 20)
        return false;
    int s0 = across[static_cast<size_t>(lo)].second;
    int s1 = s0 + across[static_cast<size_t>(lo)].first;
    const int in_across = static_cast<int>(0.04 * (s1 - s0)) + 1;
    const int in_along = static_cast<int>(0.05 * (hi - lo));
    s0 += in_across;
    s1 -= in_across;
    lo += in_along;
    hi -= in_along;
    if (turned) {
        *x0 = s0, *x1 = s1, *y0 = lo, *y1 = hi;
    } else {
        *x0 = lo, *x1 = hi, *y0 = s0, *y1 = s1;
    }
    return true;
}

struct Tyvold : ::testing::Test {
    TempDir root;
    std::string data, work, out, log;
    ScopedEnv qln_log{"QLN_LOG", nullptr};
    ScopedEnv list_tmp{"TMP", nullptr};
    // SAC_BIN runs dump the header there.
    FixedTmpName header_dump{"/tmp/flog.txt"};

    void SetUp() override
    {
        for (const char *d : {"data", "work", "out", "log", "tmp"})
            ASSERT_EQ(mkdir(root.file(d).c_str(), 0700), 0);
        data = root.file("data");
        work = root.file("work");
        out = root.file("out");
        log = root.file("log");
        setenv("QLN_LOG", log.c_str(), 1);
        setenv("TMP", root.file("tmp").c_str(), 1);
    }

    // 2000 samples at 0.5 s: tones at 0.1 and 0.3 Hz, about 1.3 once read
    // (samples are multiplied by 1e6 / SCALE).
    static SacAscii two_tones()
    {
        SacAscii s;
        s.delta = 0.5;
        s.scale = 1e6;
        for (int i = 0; i < 2000; i++)
            s.samples.push_back(std::sin(2 * M_PI * 0.1 * i * 0.5)
                                + 0.3 * std::sin(2 * M_PI * 0.3 * i * 0.5));
        return s;
    }

    void put(const std::string &name, const SacAscii &s)
    {
        ASSERT_TRUE(write_file(data + "/" + name, s.text()));
    }

    // The command line of a run over data into dir_out (out when empty).
    std::vector<std::string> args(const std::string &format = "SAC_ASCII",
                                  const std::string &dir_out = "", const std::string &fmin = "0",
                                  const std::string &fmax = "0.5") const
    {
        return {format, data, dir_out.empty() ? out : dir_out, "*.sac", fmin, fmax, "40"};
    }

    // FMAX 0.5 Hz, 40 s windows: 48 windows, frequency step 1/64 Hz, the
    // band up to index 32.
    RunResult run(const std::string &format = "SAC_ASCII", const std::string &dir_out = "",
                  const std::string &fmin = "0", const std::string &fmax = "0.5")
    {
        return run_program(TYVOLD_EXE, args(format, dir_out, fmin, fmax), work);
    }
};

#endif
