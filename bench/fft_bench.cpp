// The two FFTs at 2^10 to 2^18 points beside FFTW's complex double transform
// (FFTW_ESTIMATE, in place, both plans made once before timing): the signal
// library's float QLN_fft and KORMA's double CFourier::fft. An iteration is
// a forward then an inverse transform of the same N points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include <fftw3.h>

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
    report(state, n);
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
    report(state, n);
}

} // namespace

BENCHMARK(BM_FFTW)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_QLN_fft)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_CFourier_fft)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oNLogN);
