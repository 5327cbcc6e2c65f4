#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, ASan + UBSan) in build-fuzz and runs
# each for SECONDS (default 60) on its corpus: the seeds made by the test
# fixtures, plus what earlier runs found (kept in build-fuzz/corpus).
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# A crash, a sanitizer report, a leak or a failed check stops the script
# with a failure; the input that caused it is left in build-fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}" "${QLN_FUZZ_PACKAGES[@]}"
seconds=${1:-60}
shift || true

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLN_WERROR=ON \
  -DQLN_FUZZ=ON -DQLN_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(qln_jobs)"

# The SAC binary reader writes its header dump to /tmp/flog.txt.
. scripts/tmp-names.sh
qln_note_tmp_names
trap qln_remove_new_tmp_names EXIT

cd build-fuzz
mkdir -p corpus artifacts logs
fuzz/make_seeds corpus >/dev/null
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in fuzz/*_fuzz; do targets+=("$(basename "$t")"); done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  mkdir -p "corpus/$t"
  # Standard output is closed (-close_fd_mask=1): the parsers' messages
  # would only slow the run down. libFuzzer reports on standard error.
  if "fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="artifacts/$t-" \
       "corpus/$t" >"logs/$t.log" 2>&1; then
    runs=$(grep -m1 '^stat::number_of_executed_units' "logs/$t.log" | awk '{print $2}')
    printf '%-22s %10s executions in %ss, no finding\n' "$t" "${runs:-?}" "$seconds"
  else
    echo "$t: FINDING, see build-fuzz/logs/$t.log"
    grep -E 'ERROR|SUMMARY|runtime error|fuzz check failed' "logs/$t.log" | head -5 || true
    status=1
  fi
done
exit $status
