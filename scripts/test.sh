#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test and every
# example of the README, then builds
# and runs the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer,
# then runs every fuzz target for a few seconds (about a minute in all).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}"
qln_need_packages "${QLN_SOX_PACKAGES[@]}"
# tyvold's tests run its plot script with the real GMT and render the figure.
qln_need_packages "${QLN_GMT_PACKAGES[@]}"
jobs=$(qln_jobs)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLN_TESTS=ON -DQLN_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" </dev/null
# Every example of the README, as written, on the programs just built.
bash scripts/check-readme.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQLN_TESTS=ON -DQLN_SANITIZE=ON -DQLN_WERROR=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" </dev/null
echo "all tests passed (plain and sanitized builds)"

bash scripts/fuzz.sh 6
echo "all fuzz targets ran without a finding"
