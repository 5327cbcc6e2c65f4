#!/usr/bin/env bash
# Installs what is missing, builds KORMA and runs it on the bundled example
# event (examples/event, see examples/README.md), then prints the Rayleigh
# and Love result tables. Inputs are read from examples/; every output goes
# under build-example/run (console output in build-example/run/korma.out).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}"
cmake -S . -B build-example -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLN_TESTS=OFF
cmake --build build-example -j"$(qln_jobs)" --target KORMA

out=build-example/run
rm -rf "$out"
mkdir -p "$out/tmp"
status=0
TOLVACFGDIR=examples/config QLN_TMP="$out/tmp" TMP="$out/tmp" \
  build-example/bin/KORMA SAC_ASCII examples/event/data 15/06/2011 10:12:30 \
  -21.30 -174.80 25 '*.LHZ.*' tonga </dev/null >"$out/korma.out" || status=$?
# KORMA ends a completed run with status 1.
if [ "$status" -ne 1 ]; then
  tail -n 20 "$out/korma.out"
  echo "KORMA ended with status $status (see $out/korma.out)"
  exit 1
fi
results="$out/results/RES_2011_06_15_10_12_tonga"
echo "== Rayleigh: $results/Mm_R_result.txt"
cat "$results/Mm_R_result.txt"
echo
echo "== Love: $results/Mm_L_result.txt"
cat "$results/Mm_L_result.txt"
echo
echo "All tables, spectra, windows and logs are under $out (see docs/korma-output.md)."
