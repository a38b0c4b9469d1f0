#!/usr/bin/env bash
# The wall time of the real program loading the longest custom-loaded tape of the shared
# test data (media/compat/47loader-bidi.tzx, the longest to play; CUSTOM_TAPE names another
# file under the test data) with fast tape on and off, and their ratio. Run by hand on a
# calm machine, never by ctest.
#
#   bench/custom_load.sh [BUILD_DIR]       (default: build)
#
# ZORVEXA_PROGRAM names another build of the program to measure. Needs Xvfb, xdotool and
# the shared test data, as the window tests do.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/bench/bench_custom_load
[ -x "$program" ] || { echo "custom_load: $program is missing (ninja -C $build bench_custom_load)" >&2; exit 2; }
cd "$root"
"$program" --gtest_brief=1
