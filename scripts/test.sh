#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then runs the tests
# labelled `sanitize` (data loss, signals, broken media: what outside files
# and crashes can reach) once more in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. Exit status non-zero on any failure. Prints
# how long each step took.
#
# Environment: MORVANE_BUILD_DIR picks the build folder (default: build/ in
# the repository; the sanitizer build is the same name with -asan added).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVANE_BUILD_DIR:-$here/build}
asan=${build}-asan
jobs=$(nproc)

started=$SECONDS
step_started=$SECONDS
step() { # NAME: prints the time the previous step took, then NAME
  if [ -n "${step_name:-}" ]; then
    echo "== ${step_name}: $((SECONDS - step_started)) s"
  fi
  step_name=$1
  step_started=$SECONDS
  echo "== $1"
}

step "Packages"
bash "$here/scripts/setup.sh"

step "Build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$jobs"

step "Tests"
ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 900

step "Sanitizer build (what the sanitize tests need)"
cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON \
  -DMORVANE_BENCH=OFF
cmake --build "$asan" -j"$jobs" --target sanitize_tests

step "Sanitizer tests"
ctest --test-dir "$asan" -j"$jobs" -L sanitize --output-on-failure --timeout 900

step "Done"
echo "== all steps: $((SECONDS - started)) s"
