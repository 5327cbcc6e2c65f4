// The two FFTs at 2^10 to 2^18 points beside FFTW's complex double transform
// (FFTW_ESTIMATE, in place, both plans made once before timing): the signal
// library's float QLN_fft and KORMA's double CFourier::fft, with the vectors
// the processor offers (32 bytes with AVX2) and with 16-byte vectors (the
// figures of a processor without AVX2). An iteration is a forward then an
// inverse transform of the same N points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include <fftw3.h>

#include "CFourier.h"
#include "fft_core.h"
#include "libQLN.h"

namespace {

template <typename T> void fill(std::vector<T> &re, std::vector<T> &im)
{
    for (size_t i = 0; i < re.size(); i++) {
        re[i] = static_cast<T>(std::sin(0.01 * static_cast<double>(i)));
        im[i] = 0;
    }
}

// Wide: the widest vectors the processor has; else 16-byte vectors.
void choose_vectors(benchmark::State &state, bool wide)
{
    state.SetLabel(fft_core::use_wide_vectors(wide) ? "32-byte vectors" : "16-byte vectors");
}

void report(benchmark::State &state, int n)
{
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

void BM_FFTW(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    fftw_complex *x = fftw_alloc_complex(static_cast<size_t>(n));
    const fftw_plan fwd = fftw_plan_dft_1d(n, x, x, FFTW_FORWARD, FFTW_ESTIMATE);
    const fftw_plan inv = fftw_plan_dft_1d(n, x, x, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (int i = 0; i < n; i++) {
        x[i][0] = std::sin(0.01 * i);
        x[i][1] = 0.0;
    }
    for (auto _ : state) {
        fftw_execute(fwd);
        fftw_execute(inv);
        benchmark::DoNotOptimize(x);
    }
    fftw_destroy_plan(fwd);
    fftw_destroy_plan(inv);
    fftw_free(x);
    report(state, n);
}

template <bool Wide> void BM_QLN_fft(benchmark::State &state)
{
    choose_vectors(state, Wide);
    const int n = static_cast<int>(state.range(0));
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    fill(re, im);
    for (auto _ : state) {
        QLN_fft(-1, n, 1.0, re.data(), im.data());
        QLN_fft(1, n, 1.0, re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
    }
    report(state, n);
}

template <bool Wide> void BM_CFourier_fft(benchmark::State &state)
{
    choose_vectors(state, Wide);
    const int n = static_cast<int>(state.range(0));
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    fill(re, im);
    CFourier f;
    for (auto _ : state) {
        f.fft(1.0, re.data(), im.data(), n, -1);
        f.fft(1.0, re.data(), im.data(), n, 1);
        benchmark::DoNotOptimize(re.data());
    }
    report(state, n);
}

} // namespace

BENCHMARK(BM_FFTW)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_QLN_fft, true)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_CFourier_fft, true)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_QLN_fft, false)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_CFourier_fft, false)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
