#!/usr/bin/env bash
# Builds the FFT benchmark in a release build and runs it: QLN_fft and
# CFourier::fft beside FFTW's complex double transform at 2^10 to 2^18
# points. Installs what is missing first (FFTW, Debian libfftw3-dev, is the
# benchmark's reference only). Arguments go to the benchmark program, e.g.
#
#   bench/fft-bench.sh --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#   BUILD=build-rel bench/fft-bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}" "${QLN_BENCH_PACKAGES[@]}"
build=${BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQLN_BENCH=ON -DQLN_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target fft_bench >/dev/null
"$build/bench/fft_bench" "$@"
