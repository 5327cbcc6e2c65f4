#!/usr/bin/env bash
# Times yelt, zandor and pallow on generated inputs at two sizes each beside
# NumPy peer scripts that read the same inputs and write the same lines
# (bench/peer_*.py, interpreter start-up included), with hyperfine, and
# checks that every output is the same byte for byte before and after.
# Then times tyvold's analysis of a day (bench/tyvold_bench.cpp) beside
# scipy.signal.spectrogram on the same windows (bench/peer_spectrogram.py).
# Not part of the test suite.
#
#   bench/tools-vs-numpy.sh                 this tree and the peers
#   BEFORE=<git revision> bench/tools-vs-numpy.sh
#                                           also the tools built from that
#                                           revision, in the same session
#
#   BEFORE=<git revision> CHANGED="pallow" bench/tools-vs-numpy.sh
#                                           the same, for a change meant to
#                                           alter the named tools' output:
#                                           their differing lines are shown
#                                           rather than ending the script
#
# RUNS (default 5) runs of each command; the "before" zandor, which takes
# minutes at 10^5 pairs, runs ZANDOR_BEFORE_RUNS times (default 1). Builds
# are Release builds in $BUILD (default build-bench-tools); inputs are kept
# under $BUILD/inputs and made again only when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}" "${QLN_BENCH_PACKAGES[@]}"
build=${BUILD:-build-bench-tools}
runs=${RUNS:-5}
zandor_before_runs=${ZANDOR_BEFORE_RUNS:-1}
changed=" ${CHANGED:-} "
# Debian's interpreter, the one python3-numpy and python3-scipy serve.
py=/usr/bin/python3
bench=$PWD/bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQLN_BENCH=ON -DQLN_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target yelt zandor pallow tyvold_bench >/dev/null
after=$PWD/$build/bin
before=""
if [ -n "${BEFORE:-}" ]; then
  src=$build/before/src
  rm -rf "$src"
  mkdir -p "$src"
  git archive "$BEFORE" | tar -x -C "$src"
  cmake -S "$src" -B "$build/before/bin" -DCMAKE_BUILD_TYPE=Release -DQLN_TESTS=OFF >/dev/null
  cmake --build "$build/before/bin" -j3 --target yelt zandor pallow >/dev/null
  before=$PWD/$build/before/bin/Utilities
  # Recent revisions put every program in <build>/bin.
  [ -x "$build/before/bin/bin/yelt" ] && before=$PWD/$build/before/bin/bin
fi

in=$PWD/$build/inputs
if [ ! -f "$in/points_1000000.txt" ]; then
  mkdir -p "$in"
  "$py" "$bench/make_tool_inputs.py" "$in" 10000 1000 "10 100" "100000 300000" "300000 1000000"
fi
work=$PWD/$build/runs
rm -rf "$work"
mkdir -p "$work"

# Runs of one command: median wall time and mean CPU (user + system) time,
# in seconds, on stdout.
timed() { # timed <runs> <prepare> <command>
  local json=$work/timing.json
  hyperfine --style none --runs "$1" --prepare "$2" --export-json "$json" "$3" >/dev/null \
    2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
  "$py" -c 'import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print("%.3f %.3f" % (r["median"], r["user"] + r["system"]))' "$json"
}

printf "%-7s %-14s %-7s %9s %9s %8s\n" tool size variant "wall (s)" "CPU (s)" "vs peer"

# One tool at one size: before (when built), after and the peer, each in a
# directory of its own holding copies of `files`, the output in out.txt.
# compare <tool path under Utilities> <size> <arguments> <stdin> <before runs> [files...]
compare() {
  local tool=$1 size=$2 args=$3 input=$4 before_runs=$5
  shift 5
  local name=${tool#*/} stem=$work/${tool#*/}_${size// /_}
  local -A wall=() cpu=()
  local v d n cmd
  for v in peer after before; do
    [ "$v" = before ] && [ -z "$before" ] && continue
    d=$stem/$v
    mkdir -p "$d"
    [ $# -gt 0 ] && cp "$@" "$d/"
    case $v in
      before) cmd="$before/$tool"; [ -x "$cmd" ] || cmd="$before/${tool#*/}"; n=$before_runs ;;
      after) cmd="$after/${tool#*/}"; n=$runs ;;
      peer) cmd="$py $bench/peer_$name.py"; n=$runs ;;
    esac
    # zandor appends to its log: each run starts without one.
    read -r "wall[$v]" "cpu[$v]" < <(timed "$n" "rm -f $d/zandor.log" \
      "cd $d && $cmd $args < $input > out.txt")
  done
  for v in before after peer; do
    [ -n "${wall[$v]:-}" ] || continue
    "$py" -c 'import sys
t, s, v, w, c, p = sys.argv[1:]
print("%-7s %-14s %-7s %9s %9s %7.2fx" % (t, s, v, w, c, float(w) / float(p)))' \
      "$name" "$size" "$v" "${wall[$v]}" "${cpu[$v]}" "${wall[peer]}"
  done
  for f in out.txt zandor.log; do
    [ -f "$stem/after/$f" ] || continue
    if [ -n "$before" ] && ! cmp -s "$stem/before/$f" "$stem/after/$f"; then
      if [[ $changed != *" $name "* ]]; then
        echo "$name $size: $f differs before and after" >&2
        exit 1
      fi
      echo "  ($name $size: $f changed, as CHANGED allows:)"
      diff "$stem/before/$f" "$stem/after/$f" | sed 's/^/    /' || true
    fi
    cmp -s "$stem/after/$f" "$stem/peer/$f" || echo "  (the peer's $f differs)"
  done
}

z=$in/zandor
for e in 10 100; do
  compare station/zandor "$((e * 1000)) pairs" "" "$z/epi_$e.txt" "$zandor_before_runs" \
    "$z/zandor.ini" "$z/coords.txt" "$z/list.txt"
done
for p in 100000 300000; do
  compare station/yelt "$p pairs" "" "$in/yelt_$p.txt" "$runs"
done
# pallow's pauses return at once on /dev/null.
for n in 300000 1000000; do
  compare numerical/pallow "$n points" "$in/points_$n.txt" /dev/null "$runs"
done

# tyvold's analysis of a day beside the spectrogram of the same windows.
echo
"$build/bench/tyvold_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  | grep -E "median|Benchmark"
"$py" "$bench/peer_spectrogram.py"
