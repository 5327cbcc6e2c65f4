// Tests only: what tyvold's whole-program tests share beyond test_support/:
// a run in a temporary tree (data, work, out, log, tmp) and its checks.
#ifndef TYVOLD_TEST_UTIL_H
#define TYVOLD_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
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

// Names of the entries of dir starting with prefix.
inline std::vector<std::string> entries_starting(const std::string &dir, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &n : directory_entries(dir))
        if (n.compare(0, prefix.size(), prefix) == 0)
            found.push_back(n);
    return found;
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

struct Tyvold : ::testing::Test {
    TempDir root;
    std::string data, work, out, log;
    ScopedEnv qln_log{"QLN_LOG", nullptr};
    ScopedEnv list_tmp{"TMP", nullptr};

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
