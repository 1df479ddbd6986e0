#!/usr/bin/env bash
# How quickly a DVD build answers: the longest silence between two progress
# events (the receiver hears the current value every 50 ms) and how long a
# stop takes in each state of a build, from the tests that exercise them.
# Prints each figure with the expectation beside it.
# Usage: bench/components/authoring/progress.sh [BUILD]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
run() { # binary filter
  "$build/bin/$1" --gtest_filter="$2" 2>/dev/null | sed -n 's/^\[ timing   \] //p'
}
echo "figure                         ms   (expected: gaps near 50, stops under 500)"
{
  run authoring_core_test 'WatchLoopTest.AQuietTool*'
  run vobrix_menu_media_tests 'MultiplexPage.TheReceiverHears*'
  run vobrix_save_test 'VobrixSaveTest.TheReceiverHearsFromEveryStep*:VobrixSaveTest.AStopEndsTheBuild*'
} | awk '{ printf "%-30s %5s\n", $1, $2 }'
echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
