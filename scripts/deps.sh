# Sourced by the other scripts: installs the Debian packages they need,
# only when one is missing, without reading standard input.
qln_need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update </dev/null
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
  fi
}

# Packages to build the programs and run the test suite.
QLN_BUILD_PACKAGES=(g++ make cmake libgtest-dev)
# Packages to build and run the fuzz targets (clang++ with libFuzzer).
QLN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Packages to build and run the benchmarks (FFTW: the FFT benchmark's reference
# only; NumPy, SciPy and hyperfine: the peers of bench/tools-vs-numpy.sh).
QLN_BENCH_PACKAGES=(libbenchmark-dev time libfftw3-dev python3-numpy python3-scipy hyperfine)
# Packages tornel's tests read its WAV files back with (sox, soxi).
QLN_SOX_PACKAGES=(sox)
# Packages tyvold's plot script runs (GMT 6's `gmt` command) and its test
# renders with (ghostscript).
QLN_GMT_PACKAGES=(gmt ghostscript)

qln_jobs() { nproc 2>/dev/null || echo 2; }
