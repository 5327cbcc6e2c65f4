#!/usr/bin/env bash
# Times whole KORMA runs on generated events of 100, 300 and 500 stations
# (build/examples/make_event, see examples/README.md), and the same runs
# stopped right after each station is loaded (DELTA_MIN_DEG 179.99: every
# station is loaded, then fails the distance gate), to show how much of a
# run is the reading of its traces. CPU is user + system time, steadier
# than the wall time on a busy machine. Not part of the test suite.
#
#   bench/korma-stations.sh            counts 100 300 500, build dir "build"
#   COUNTS="100" BUILD=build-rel bench/korma-stations.sh
#
# The events (about 32 MB per 100 stations) are kept under $BUILD/bench and
# made again only when missing. KORMA processes at most 500 files a run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}" "${QLN_BENCH_PACKAGES[@]}"
build=${BUILD:-build}
counts=${COUNTS:-100 300 500}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target KORMA make_event >/dev/null
korma=$build/bin/KORMA
root=$build/bench
mkdir -p "$root"

run() { # run <event dir> <out dir> <DELTA_MIN_DEG> <DELTA_MAX_DEG>: wall seconds on stdout
  local ev=$1 out=$2 dmin=$3 dmax=$4
  rm -rf "$out"
  mkdir -p "$out/cfg" "$out/tmp"
  cat >"$out/cfg/KORMA_1_17.ini" <<INI
RESULT_DIR $out/results
R_L_DIR $out/windows
SPE_DIR $out/spectra
LOG_DIR $out/logs
LOG_FOR_RESP $out/modulus
RESPONSE_DIR $ev/resp
EARTH_MODEL_DIR $ev/earth
STATION_BAD $ev/bad_stations.txt
MODEL_NAME ubo
WINDOW_LEN_MINUTE 40
SECURE_MARGIN_SEC 600
DELTA_MIN_DEG $dmin
DELTA_MAX_DEG $dmax
PER_MIN_SEC 60
PER_MAX_SEC 300
SIG_NOISE_MIN 3
INI
  local status=0
  /usr/bin/time -v -o "$out/time" env TOLVACFGDIR="$out/cfg" QLN_TMP="$out/tmp" TMP="$out/tmp" \
    "$korma" SAC_ASCII "$ev/data" 15/06/2011 10:12:30 -21.30 -174.80 25 '*.LHZ.*' bench \
    </dev/null >"$out/korma.out" 2>"$out/korma.err" || status=$?
  if [ "$status" -ne 1 ]; then
    echo "KORMA ended with status $status, see $out/korma.out" >&2
    exit 1
  fi
  # wall and CPU (user + system) seconds, peak resident memory in MB
  awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} /Maximum resident/ {m = $2}
    /Elapsed \(wall/ {n = split($2, t, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + t[i]}
    END {printf "%.2f %.2f %.1f\n", w, u + s, m / 1024}' "$out/time"
}

printf "%8s %9s %9s %9s %11s %10s %12s %10s\n" stations processed "wall (s)" "CPU (s)" \
  "CPU/station" "load CPU" "load share" "peak (MB)"
for n in $counts; do
  ev=$root/ev$n
  if [ ! -f "$ev/stations.txt" ] || [ "$(grep -vc '^#' "$ev/stations.txt")" -ne "$n" ]; then
    rm -rf "$ev"
    "$build/examples/make_event" "$ev" "$n" >/dev/null
  fi
  processed=$(( n < 500 ? n : 500 ))
  read -r full_wall full_cpu full_mem < <(run "$ev" "$root/run$n" 15 150)
  read -r load_wall load_cpu load_mem < <(run "$ev" "$root/load$n" 179.99 180)
  awk -v n="$n" -v p="$processed" -v w="$full_wall" -v c="$full_cpu" -v l="$load_cpu" \
    -v m="$full_mem" 'BEGIN {
    printf "%8d %9d %9.2f %9.2f %11.4f %10.2f %11.0f%% %10.1f\n", n, p, w, c, c / p, l, 100 * l / c, m }'
done
