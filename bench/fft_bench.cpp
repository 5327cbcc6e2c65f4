// The two FFTs at 2^10 to 2^18 points: the signal library's float QLN_fft
// and KORMA's double CFourier::fft, forward then inverse per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CFourier.h"
#include "libQLN.h"

namespace {

template <typename T> void fill(std::vector<T> &re, std::vector<T> &im)
{
    for (size_t i = 0; i < re.size(); i++) {
        re[i] = static_cast<T>(std::sin(0.01 * static_cast<double>(i)));
        im[i] = 0;
    }
}

void BM_QLN_fft(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    fill(re, im);
    for (auto _ : state) {
        QLN_fft(-1, n, 1.0, re.data(), im.data());
        QLN_fft(1, n, 1.0, re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

void BM_CFourier_fft(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    fill(re, im);
    CFourier f;
    for (auto _ : state) {
        f.fft(1.0, re.data(), im.data(), n, -1);
        f.fft(1.0, re.data(), im.data(), n, 1);
        benchmark::DoNotOptimize(re.data());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

} // namespace

BENCHMARK(BM_QLN_fft)->RangeMultiplier(2)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_CFourier_fft)->RangeMultiplier(2)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
