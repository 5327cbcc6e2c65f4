#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs KORMA on the bundled
# example event.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLN_TESTS=OFF
cmake --build build -j"$(qln_jobs)"
if [ ! -x build/Utilities/KORMA/KORMA ]; then
  echo "KORMA is not built yet: the libraries are built, nothing to run."
  exit 0
fi
