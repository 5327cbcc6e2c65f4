// tyvold's analysis of a one-day trace at 1 sample/s with 512 s windows
// (step 256 s, FFT length 1024): tapered spectra of 336 windows, smoothed,
// in decibels below the band maximum.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_util.h"
#include "tf_analysis.h"
#include "tyvold_run.h"

namespace {

void BM_tf_select_window_day(benchmark::State &state)
{
    const int n = 86400;
    std::vector<float> x(n);
    unsigned seed = 12345;
    for (int i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        x[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.05 * i))
                                    + static_cast<float>((seed >> 8) % 1000) / 1000.0f;
    }
    tf_param p = tf_param_initial();
    p.ifin = n;
    p.dt = 1.0;
    tf_resolve_defaults(&p, 512, 0.0, 0.25);
    QuietStdout quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(QLN_TF_select_window(&p, x.data()));
    free_fmat(p.TF);
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_tf_select_window_day)->Unit(benchmark::kMillisecond);
