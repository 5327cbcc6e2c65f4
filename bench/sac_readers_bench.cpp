// The SAC readers on one day of a 1 sample/s trace (86400 samples), and at
// a quarter and a half day to show how the cost grows: the signal library's
// alphanumeric and binary readers, KORMA's loading of a three-channel
// station (header reader, staging file, alignment) and its conversion of a
// binary file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "bench_util.h"
#include "CSacFile.h"
#include "libQLN.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

// Traces of n samples, written once per length, in one directory for the
// whole program.
struct Traces {
    TempDir dir;
    ScopedEnv qln_tmp{"QLN_TMP", dir.path().c_str()};
    ScopedEnv list_tmp{"TMP", dir.path().c_str()};
    std::map<int, std::string> sub;

    static std::vector<double> wave(int n)
    {
        std::vector<double> v(static_cast<size_t>(n));
        for (int i = 0; i < n; i++)
            v[static_cast<size_t>(i)] = 1000.0 * std::sin(0.05 * i) + 0.001 * i;
        return v;
    }

    // The directory of the n-sample traces: station KONO's three channels
    // as SAC alphanumeric files and its vertical as a binary file.
    const std::string &at(int n)
    {
        if (sub.count(n) != 0)
            return sub[n];
        const std::string d = dir.file(std::to_string(n));
        mkdir(d.c_str(), 0700);
        for (const char *c : {"Z", "E", "N"}) {
            SacAscii s;
            s.kcmpnm = std::string("LH") + c;
            s.samples = wave(n);
            write_file(d + "/2009.049.21.53.G.KONO.00.LH" + c + ".SAC", s.text());
        }
        SacBin b;
        for (double v : wave(n))
            b.samples.push_back(static_cast<float>(v));
        write_file(d + "/kono.z", b.file());
        return sub[n] = d;
    }
};

Traces &traces()
{
    static Traces t;
    return t;
}

const char kZ[] = "/2009.049.21.53.G.KONO.00.LHZ.SAC";

// One of the library's readers on the n-sample trace `file` of Traces.
void read_library(benchmark::State &state, const char *file,
                  fvecteur (*reader)(int, const char *, double *, sac *))
{
    const int n = static_cast<int>(state.range(0));
    const std::string path = traces().at(n) + file;
    QuietStdout quiet;
    for (auto _ : state) {
        sac h{};
        double t0 = 0.0;
        fvecteur x = reader(1, path.c_str(), &t0, &h);
        benchmark::DoNotOptimize(x);
        free_fvect(x);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_read_sac_ascii(benchmark::State &state)
{
    read_library(state, kZ, read_sac_ascii_ONE_COMP);
}

void BM_read_sac_bin(benchmark::State &state)
{
    read_library(state, "/kono.z", read_sac_bin_ONE_COMP);
}

// Three channels: every sample is read, staged and aligned.
void BM_korma_load_station(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string dir = traces().at(n);
    const std::string path = dir + kZ;
    mm_config cfg{};
    strcpy(cfg.sac_ascii_dir, dir.c_str());
    strcpy(cfg.debug_log, (traces().dir.path() + "/debug.log").c_str());
    QuietStdout quiet;
    for (auto _ : state) {
        station_record sta{};
        CSacFile sac;
        mat big = sac.load_station_channels(1, path.c_str(), &sta, &cfg);
        benchmark::DoNotOptimize(big);
        free_mat(big);
        remove(cfg.debug_log);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * 3 * n);
}

void BM_korma_convert_bin(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string dir = traces().at(n);
    const std::string path = dir + "/kono.z";
    mm_config cfg{};
    strcpy(cfg.sac_bin_dir, dir.c_str());
    strcpy(cfg.sac_ascii_dir, traces().dir.path().c_str());
    QuietStdout quiet;
    for (auto _ : state) {
        CSacFile sac;
        benchmark::DoNotOptimize(sac.sac_bin_to_ascii(path.c_str(), "kono.z", &cfg));
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

#define DAY_LENGTHS Arg(21600)->Arg(43200)->Arg(86400)->Complexity(benchmark::oN)
BENCHMARK(BM_read_sac_ascii)->DAY_LENGTHS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_sac_bin)->DAY_LENGTHS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_korma_load_station)->DAY_LENGTHS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_korma_convert_bin)->DAY_LENGTHS->Unit(benchmark::kMillisecond);
