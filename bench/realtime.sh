#!/usr/bin/env bash
# The real program's real-time figures, each with its bound and whether it holds: the
# latency from a port write to the sound device, emulated against wall time, and with each
# of SDL's audio drivers (disk, dummy, none) the frames a second and the CPU of the main
# thread and of the audio thread, a second and a frame, with the menu closed and open.
#
#   bench/realtime.sh [BUILD_DIR]       (default: build; `ninja -C build realtime` runs it)
#
# MEASURE_SECONDS (default 10) sets how long each figure is measured; ZORVEXA_PROGRAM names
# another build of the program to measure (an older one, to compare). Run it on a calm
# machine: the figures are the host's as much as the program's. Needs Xvfb, xdotool and the
# shared test data, as the window tests do.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/bench/bench_realtime
[ -x "$program" ] || { echo "realtime: $program is missing (ninja -C $build bench_realtime)" >&2; exit 2; }
cd "$root"
"$program" --gtest_brief=1
