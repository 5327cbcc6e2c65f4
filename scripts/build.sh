#!/usr/bin/env bash
# Installs what is missing and builds every program into build/bin:
# KORMA, tyvold, tornel, orlune, vendle, pallow, curdon, morrit, yelt,
# zandor and brolle; GMT and ghostscript, which tyvold's figures need, are
# installed too. Reads nothing from standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qln_need_packages "${QLN_BUILD_PACKAGES[@]}" "${QLN_GMT_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(qln_jobs)" --target programs
echo "programs built in $(pwd)/build/bin:"
ls build/bin
