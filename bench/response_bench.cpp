// KORMA's instrument response correction of one window's spectrum: reading
// the response file, the transfer function at every bin, the modulus file
// and the conversion to displacement. A 40-minute window at 1 sample/s has
// an FFT of 4096 points, so 2048 bins; half and twice that show the growth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "CResponse.h"
#include "model_files.h"
#include "test_temp_dir.h"

namespace {

const char kName[] = "RESP.G.KONO.00.LHZ";

void BM_correct_response(benchmark::State &state)
{
    const int nptx = static_cast<int>(state.range(0));
    TempDir dir;
    // A broadband seismometer: two zeros at 0, five poles, velocity.
    RespFile r;
    r.A0 = 3.948580e3;
    r.zeros = {{0.0, 0.0}, {0.0, 0.0}};
    r.poles = {{-1.234e-2, 1.234e-2}, {-1.234e-2, -1.234e-2}, {-3.918e1, 4.912e1},
               {-3.918e1, -4.912e1}, {-1.0e2, 0.0}};
    write_file(dir.file(kName), r.text());
    mm_config cfg{};
    snprintf(cfg.response_dir, sizeof cfg.response_dir, "%s", dir.path().c_str());
    snprintf(cfg.log_for_resp, sizeof cfg.log_for_resp, "%s", dir.path().c_str());
    snprintf(cfg.debug_log, sizeof cfg.debug_log, "%s/debug.log", dir.path().c_str());
    station_record sta{};
    sta.delta = 1.0;
    const double Df = 1.0 / (2.0 * nptx);
    std::vector<double> spectrum(static_cast<size_t>(nptx));
    QuietStdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < spectrum.size(); i++)
            spectrum[i] = 1.0 + 1e-3 * static_cast<double>(i);
        remove(cfg.debug_log);
        state.ResumeTiming();
        CResponse c;
        c.correct_response(&cfg, &sta, kName, nptx, Df, spectrum.data());
        benchmark::DoNotOptimize(spectrum.data());
    }
    state.SetComplexityN(nptx);
    state.SetItemsProcessed(state.iterations() * nptx);
}

} // namespace

BENCHMARK(BM_correct_response)->Arg(1024)->Arg(2048)->Arg(4096)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
