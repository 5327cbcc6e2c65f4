#!/usr/bin/env bash
# Times brolle converting a directory of many binary SAC files, beside cat
# and cp moving the same bytes, and beside brolle built from an earlier
# revision, taking turns in one session. Checks first that both brolles
# write the same bytes. Not part of the test suite.
#
#   bench/brolle-files.sh                  1000 files of 20000 samples, 7 rounds
#   FILES=3000 SAMPLES=86400 ROUNDS=5 BEFORE=<rev> BUILD=build-rel bench/brolle-files.sh
#
# JOBS (default 2) parallel jobs of the two builds.
#
# Wall and CPU (user + system) seconds of each command, medians of the
# rounds (taken in turn, every other round in reverse order); every command
# writes into a target directory removed before it.
# The inputs (random samples, NPTS in the byte order opposite to the
# machine's) are kept under $BUILD/bench and made again when the counts
# change.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}"
build=${BUILD:-build}
files=${FILES:-1000}
samples=${SAMPLES:-20000}
rounds=${ROUNDS:-7}
# The last revision with brolle's stdio conversion, one call a sample.
before=${BEFORE:-67b82b6}
root=$(pwd)/$build/bench/brolle
mkdir -p "$root"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=${JOBS:-2}
cmake --build "$build" -j"$jobs" --target brolle >/dev/null
after=$build/bin/brolle
old=$root/before-$before
# Older revisions build brolle in its folder, later ones in <build>/bin.
old_brolle() {
  local f
  for f in "$old"/build/bin/brolle "$old"/build/Utilities/station/brolle; do
    if [ -x "$f" ]; then echo "$f"; return; fi
  done
}
if [ -z "$(old_brolle)" ]; then
  rm -rf "$old"
  mkdir -p "$old"
  git archive "$before" | tar -x -C "$old"
  cmake -S "$old" -B "$old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLN_TESTS=OFF >/dev/null
  cmake --build "$old/build" -j"$jobs" --target brolle >/dev/null
fi
old=$(old_brolle)

src=$root/src-$files-$samples
if [ ! -d "$src" ]; then
  rm -rf "$root"/src-*
  mkdir -p "$src.part"
  # NPTS most significant byte first, as \xHH escapes.
  npts=$(printf '%08x' "$samples" | sed 's/../\\x&/g')
  for ((i = 0; i < files; i++)); do
    {
      head -c 316 /dev/urandom
      printf "$npts"
      head -c 124 /dev/urandom
      head -c 192 /dev/zero | tr '\0' ' '
      head -c $((4 * samples)) /dev/urandom
    } >"$src.part/$(printf 't%05d.sac' "$i")"
  done
  mv "$src.part" "$src"
fi
mkdir -p "$root/tmp"
export QLN_TMP=$root/tmp

convert() { # convert <brolle> <target>
  printf '%s\n%s\n*\n' "$src" "$2" | "$1" >/dev/null
}
convert "$old" "$root/out-before"
convert "$after" "$root/out-after"
if ! diff -r -q "$root/out-before" "$root/out-after" >/dev/null; then
  echo "the two brolles wrote different bytes: $root/out-before, $root/out-after" >&2
  exit 1
fi
rm -rf "$root/out-before" "$root/out-after"

names=(before after cat cp)
declare -A cmd=(
  [before]="convert $old $root/out"
  [after]="convert $after $root/out"
  [cat]="cat $src/* >$root/out/all"
  [cp]="cp -r $src $root/out/copy"
)
declare -A walls cpus
for ((r = 0; r < rounds; r++)); do
  # Every other round in reverse order: a command never always runs just
  # after the same other one (whose written files the kernel may still be
  # putting out).
  order=()
  for ((k = 0; k < ${#names[@]}; k++)); do
    if ((r % 2)); then order=("${names[k]}" "${order[@]}"); else order+=("${names[k]}"); fi
  done
  for name in "${order[@]}"; do
    rm -rf "$root/out"
    mkdir -p "$root/out"
    # the shell's own time: wall, user and system seconds
    TIMEFORMAT='%R %U %S'
    t=$( { time eval "${cmd[$name]}" >/dev/null 2>&1; } 2>&1 )
    read -r w u s <<<"$t"
    walls[$name]+="$w "
    cpus[$name]+="$(awk -v u="$u" -v s="$s" 'BEGIN {printf "%.3f", u + s}') "
  done
done
rm -rf "$root/out"

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
mb=$(du -sm "$src" | cut -f1)
echo "$files files of $samples samples ($mb MB), $rounds rounds, medians"
printf "%-8s %9s %9s %12s\n" command "wall (s)" "CPU (s)" "wall / cat"
cat_wall=$(echo "${walls[cat]}" | median)
for name in "${names[@]}"; do
  w=$(echo "${walls[$name]}" | median)
  c=$(echo "${cpus[$name]}" | median)
  awk -v n="$name" -v w="$w" -v c="$c" -v k="$cat_wall" \
    'BEGIN {printf "%-8s %9.3f %9.3f %12.2f\n", n, w, c, w / k}'
done
