#!/usr/bin/env bash
# What the real program costs per emulated frame, next to the headless runner, and what it
# costs with "pause" on.
#
#   bench/program_cost.sh [BUILD_DIR]        (default: build; run from anywhere)
#
# The program runs under Xvfb with SDL's disk audio driver, which takes one device request
# every SDL_DISKAUDIODELAY milliseconds: set to the request's length (DELAY, default 12 for
# 529 samples at 44100 Hz) it consumes the sound at real time, and the audio queue paces
# the machine as a sound card would. The script opens munchkin the way a user does (menu,
# "open file", the tape in the browser; auto-play loads it), lets it reach its title and
# measures SECONDS (default 30) of it:
#   - CPU time of all the program's threads (from /proc, in nanoseconds),
#   - emulated frames, from the bytes the audio device consumed (903.168 stereo samples a
#     frame), checked against the wall clock (48.83 frames a second),
# then runs zorvexa-run over the same number of munchkin frames and reports both per frame.
# Last it switches "pause" on in the menu, closes the menu and measures PAUSE_SECONDS
# (default 10) of CPU time as a share of one core.
# Needs Xvfb and xdotool (tools/setup.sh installs them) and the shared test data.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=${PROGRAM:-$build/zorvexa}
runner=$build/zorvexa-run
testdata=${ZORVEXA_TESTDATA:-$root/../shared/testdata}
tape=$testdata/media/munchkin.tap
seconds=${SECONDS_MEASURED:-30}
pause_seconds=${PAUSE_SECONDS:-10}
delay=${DELAY:-12}

for f in "$program" "$runner" "$tape"; do
	[ -e "$f" ] || { echo "program_cost: $f is missing" >&2; exit 2; }
done
for p in Xvfb xdotool; do
	command -v $p >/dev/null || { echo "program_cost: $p is missing (tools/setup.sh installs it)" >&2; exit 2; }
done
# The menu's "pause" line, counted from "open file", from the runner's list of the menu's lines.
pause_line=$("$runner" --menu-lines | awk '$0 == "pause" { print NR - 1; exit }')
[ -n "$pause_line" ] || { echo "program_cost: the menu has no \"pause\" line" >&2; exit 2; }

work=$(mktemp -d /tmp/zorvexa-cost-XXXXXX)
xvfb_pid='' program_pid=''
cleanup() {
	[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/games" "$work/fb"
ln -s "$root/res" "$work/res"
cp "$tape" "$work/games/munchkin.tap"
# The browser opens in the folder of the last file: ".." and then the tape. The help of
# the first start counts as shown, so that it does not hold the machine.
cat >"$work/zorvexa.xml" <<EOF
<?xml version="1.0" encoding="UTF-8" ?>
<Zorvexa>
    <Options>
        <help_shown>on</help_shown>
        <last_file>$work/games/munchkin.tap</last_file>
    </Options>
</Zorvexa>
EOF

# The X server writes its display number once it accepts clients.
Xvfb -displayfd 5 -screen 0 400x240x16 -fbdir "$work/fb" -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 100; ++i)); do [ -s "$work/display" ] && break; sleep 0.1; done
display_number=$(head -n1 "$work/display")
[ -n "$display_number" ] || { echo "program_cost: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display_number

(cd "$work" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" SDL_DISKAUDIODELAY="$delay" \
	"$program" >"$work/program.log" 2>&1) &
program_pid=$!

keys() { xdotool search --sync --name '^Zorvexa$' windowfocus --sync "$@"; }
tap() {
	local k
	for k in "$@"; do keys keydown "$k" sleep 0.06 keyup "$k" sleep 0.1; done
}
screen() { cat "$work/fb/Xvfb_screen0"; }

# CPU time of every thread of the program so far, and of its main thread, in nanoseconds.
cpu_ns() {
	local total=0 t ns
	for t in /proc/$program_pid/task/*/schedstat; do
		read -r ns _ <"$t" || true
		total=$((total + ns))
	done
	echo $total
}
main_ns() {
	local ns
	read -r ns _ </proc/$program_pid/task/$program_pid/schedstat
	echo "$ns"
}
audio_bytes() { stat -c %s "$work/audio.raw" 2>/dev/null || echo 0; }
now_ns() { date +%s%N; }

keys sleep 2 >/dev/null # the window is up and the boot menu drawn
tap Escape Control_L Down Control_L
sleep 8        # the fast loader reads the tape up to the loading screen
tap Shift_L    # SPACE: on into the game's title
sleep 4

cpu0=$(cpu_ns) main0=$(main_ns) bytes0=$(audio_bytes) wall0=$(now_ns)
sleep "$seconds"
cpu1=$(cpu_ns) main1=$(main_ns) bytes1=$(audio_bytes) wall1=$(now_ns)

# One frame is 71680 T-states at 3.5 MHz: 903.168 stereo pairs of 4 bytes at 44100 Hz.
read -r frames program_us wall_s fps cpu_pct <<<"$(awk -v b=$((bytes1 - bytes0)) -v c=$((cpu1 - cpu0)) -v w=$((wall1 - wall0)) \
	'BEGIN { f = b / 4 / 903.168; printf "%d %.2f %.3f %.2f %.3f", f, c / 1000 / f, w / 1e9, f / (w / 1e9), 100 * c / w }')"
main_us=$(awk -v c=$((main1 - main0)) -v f="$frames" 'BEGIN { printf "%.2f", c / 1000 / f }')

# The runner over the same frames of munchkin: to the title (800 frames), then the measured
# frames; the cost of the first part alone is taken off. The best of five runs each.
runner_ns() {
	local best='' i t
	for i in 1 2 3 4 5; do
		t=$( { TIMEFORMAT='%3U %3S'; time "$runner" --root "$work" --open "$work/games/munchkin.tap" \
			--keys 400:SPACE --frames "$1" >/dev/null; } 2>&1 | awk '{ printf "%d", ($1 + $2) * 1e9 }')
		[ -z "$best" ] || [ "$t" -lt "$best" ] && best=$t
	done
	echo "$best"
}
title_ns=$(runner_ns 800)
played_ns=$(runner_ns $((800 + frames)))
runner_us=$(awk -v a="$title_ns" -v b="$played_ns" -v f="$frames" 'BEGIN { printf "%.2f", (b - a) / 1000 / f }')

# "pause" on, the menu closed again; the switch must change what the menu shows.
tap Escape
for ((i = 0; i < pause_line; ++i)); do tap Down; done
before=$(screen | md5sum)
tap Right
sleep 0.3
[ "$(screen | md5sum)" != "$before" ] || { echo "program_cost: \"pause\" did not change in the menu" >&2; exit 1; }
tap Escape
sleep 2
cpu2=$(cpu_ns) wall2=$(now_ns)
sleep "$pause_seconds"
cpu3=$(cpu_ns) wall3=$(now_ns)
pause_pct=$(awk -v c=$((cpu3 - cpu2)) -v w=$((wall3 - wall2)) 'BEGIN { printf "%.3f", 100 * c / w }')

kill -0 "$program_pid" 2>/dev/null || { echo "program_cost: the program ended early:" >&2; cat "$work/program.log" >&2; exit 1; }
ratio=$(awk -v p="$program_us" -v r="$runner_us" 'BEGIN { printf "%.2f", p / r }')
cat <<EOF
munchkin, ${wall_s} s at real speed: $frames frames ($fps frames/s)
  program  ${program_us} us CPU per frame (${cpu_pct} % of a core), of which the main thread ${main_us} us
           and SDL's audio thread the rest
  runner   ${runner_us} us CPU per frame
  program / runner: ${ratio}
paused, ${pause_seconds} s: ${pause_pct} % of a core
EOF
