#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exit status non-zero
# on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVANE_BUILD_DIR:-$here/build}

bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 900

# Broken and refused media once more under AddressSanitizer and
# UndefinedBehaviorSanitizer: what outside files can reach must not crash,
# hang or leak.
asan=${build}-asan
cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON \
  -DMORVANE_PARTS="ffmpeg;videoconverter" -DMORVANE_BENCH=OFF
cmake --build "$asan" -j"$(nproc)" --target videoconverter_robustness_test
ctest --test-dir "$asan" -j"$(nproc)" -L sanitize --output-on-failure --timeout 900
