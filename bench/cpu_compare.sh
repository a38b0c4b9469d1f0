#!/usr/bin/env bash
# The real program's CPU at real speed, two builds side by side in one run: per scene, the
# CPU of the main thread and of SDL's audio thread (a second and a frame), their wake-ups a
# second, the frames a second, with the menu closed and then open, and the ratio new/old.
#
#   bench/cpu_compare.sh [--old PROGRAM] [--new PROGRAM] [--seconds N] [--rounds N]
#                        [--cores A,B,X] [SCENE...]
#
# --old, --new  the two programs (default: /work/base/build/zorvexa against build/zorvexa)
# --seconds     how long each figure is measured (default 10)
# --rounds      runs of every scene; the figures are their medians (default 3)
# --cores       the two programs' cores and the X servers' core (default 12,13,14); the
#               programs change cores every round, so that a busier core weighs on both
# --shots DIR   also write both displays as each scene's measurement starts
#               as X window dumps (DIR/SCENE-old.xwd, DIR/SCENE-new.xwd), to see that they show the scene
#
# Scenes: basic48 (48K BASIC's cursor), menu128 (the boot menu), title (munchkin's title,
# loaded fast), ay (rainbow-128 playing its AY music). The title and the AY demo start from
# a state the headless runner reaches first (the machine as the "resume" option keeps it),
# so that both programs show the same frames from their first second.
#
# Each program has an Xvfb of its own (keys go to the one window there) and SDL's disk audio
# driver, which takes a request of 529 pairs every SDL_DISKAUDIODELAY=12 ms: the queue then
# paces the machine as a sound card would. The driver's files go to AUDIO_DIR (default
# /dev/shm, where writing them costs the audio thread least; any folder to compare). The two run at once, each on its own core, so
# that the host's load falls on both alike. CPU time is each thread's time on a processor
# (/proc/PID/task/TID/schedstat, in nanoseconds), wake-ups its voluntary context switches
# (/proc/PID/task/TID/status). Frames are counted from the bytes the device took (903.168
# pairs a frame); with the menu open the machine stands still, so only the figures a second
# are given there. A thread that ends while it is measured (the audio thread: the device
# closes after a second of silence) counts what it used before it went, and is marked
# "closed". Needs Xvfb, xdotool, taskset and the shared test data; never run by ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
old=/work/base/build/zorvexa
new=$root/build/zorvexa
seconds=10
rounds=3
cores=12,13,14
shots=''
scenes=()
while [ $# -gt 0 ]; do
	case "$1" in
	--old) old=$2; shift 2 ;;
	--new) new=$2; shift 2 ;;
	--seconds) seconds=$2; shift 2 ;;
	--rounds) rounds=$2; shift 2 ;;
	--cores) cores=$2; shift 2 ;;
	--shots) mkdir -p "$2"; shots=$(cd "$2" && pwd); shift 2 ;;
	-h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
	-*) echo "cpu_compare: unknown option $1" >&2; exit 2 ;;
	*) scenes+=("$1"); shift ;;
	esac
done
[ ${#scenes[@]} -gt 0 ] || scenes=(basic48 menu128 title ay)
IFS=, read -r core_a core_b core_x <<<"$cores"
builds=(old new)
declare -A program=([old]=$(realpath "$old") [new]=$(realpath "$new")) core=()
# The runner that makes the scenes' states: the new program's, else this checkout's build's.
runner=$(dirname "${program[new]}")/zorvexa-run
[ -x "$runner" ] || runner=$root/build/zorvexa-run
testdata=${ZORVEXA_TESTDATA:-$root/../shared/testdata}
for f in "${program[old]}" "${program[new]}" "$runner"; do
	[ -x "$f" ] || { echo "cpu_compare: $f is missing" >&2; exit 2; }
done
for p in Xvfb xdotool taskset; do
	command -v $p >/dev/null || { echo "cpu_compare: $p is missing" >&2; exit 2; }
done

work=$(mktemp -d /tmp/zorvexa-cpu-XXXXXX)
audio_dir=$(mktemp -d "${AUDIO_DIR:-/dev/shm}/zorvexa-cpu-XXXXXX")
declare -A xvfb_pid=() pid=() display=()
stop_programs() {
	local b
	for b in "${builds[@]}"; do
		if [ -n "${pid[$b]:-}" ]; then
			kill "${pid[$b]}" 2>/dev/null || true
			wait "${pid[$b]}" 2>/dev/null || true
			pid[$b]=''
		fi
	done
}
cleanup() {
	stop_programs
	local b
	for b in "${builds[@]}"; do
		[ -n "${xvfb_pid[$b]:-}" ] && kill "${xvfb_pid[$b]}" 2>/dev/null && wait "${xvfb_pid[$b]}" 2>/dev/null
	done
	rm -rf "$audio_dir"
	[ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# The X servers, one a build; each writes its display number once it accepts clients.
for b in "${builds[@]}"; do
	mkdir -p "$work/fb.$b"
	taskset -c "$core_x" Xvfb -displayfd 5 -screen 0 400x240x16 -fbdir "$work/fb.$b" -nolisten tcp -noreset 5>"$work/display.$b" 2>"$work/xvfb.$b.log" &
	xvfb_pid[$b]=$!
done
for b in "${builds[@]}"; do
	for ((i = 0; i < 100; ++i)); do [ -s "$work/display.$b" ] && break; sleep 0.1; done
	display[$b]=:$(head -n1 "$work/display.$b")
	[ "${display[$b]}" != : ] || { echo "cpu_compare: Xvfb did not start" >&2; exit 1; }
done

# scene_dir NAME FILE OPTION=VALUE...: the scene's working folder (res/, the file in games/,
# the options file naming it as the last file, the first start's help counted as shown).
scene_dir() {
	local dir="$work/scene/$1" file=$2 xml kv
	shift 2
	mkdir -p "$dir/games"
	ln -s "$root/res" "$dir/res"
	xml="<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Zorvexa>\n    <Options>\n        <help_shown>on</help_shown>\n"
	if [ -n "$file" ]; then
		[ -f "$file" ] || { echo "cpu_compare: $file is missing (shared test data)" >&2; exit 1; }
		cp "$file" "$dir/games/"
		xml+="        <last_file>$dir/games/$(basename "$file")</last_file>\n"
	fi
	for kv in "$@"; do xml+="        <${kv%%=*}>${kv#*=}</${kv%%=*}>\n"; done
	xml+="    </Options>\n</Zorvexa>\n"
	printf "$xml" >"$dir/zorvexa.xml"
	echo "$dir"
}

# The menu's line NAME, counted from 0, from the runner's list of the menu's lines.
menu_line() {
	"$runner" --menu-lines | awk -v name="$1" '$0 == name { print NR - 1; exit }'
}

# resume_state DIR FRAMES RUNNER_ARGS...: the runner takes the scene's machine FRAMES frames
# on and keeps it as the resume state, which both programs open at their start.
resume_state() {
	local dir=$1 frames=$2
	shift 2
	"$runner" --root "$dir" --options --frames "$frames" "$@" >"$dir/runner.log" 2>&1
	local state
	state=$(ls "$dir"/games/zorvexa/*-resume.sna 2>/dev/null) || { echo "cpu_compare: the runner kept no state in $dir" >&2; exit 1; }
	# Older builds keep it beside the game.
	cp "$state" "$dir/games/"
	# The runner writes back only the options it knows: the first start's help is the program's.
	grep -q '<help_shown>' "$dir/zorvexa.xml" || sed -i 's|</Options>|    <help_shown>on</help_shown>\n    </Options>|' "$dir/zorvexa.xml"
}

for scene in "${scenes[@]}"; do
	case "$scene" in
	basic48) scene_dir basic48 "" mode_48k=on >/dev/null ;;
	menu128) scene_dir menu128 "" >/dev/null ;;
	title)
		dir=$(scene_dir title "$testdata/media/munchkin.tap" resume=on)
		resume_state "$dir" 1000 --open "$dir/games/munchkin.tap" --keys 430:SPACE
		;;
	ay)
		# From the boot menu into the 128K editor's Tape Loader, the tape opened from the
		# browser without auto-play, its menu line "tape" set to "start"; loaded at real
		# speed, the music plays from frame 17000 on.
		dir=$(scene_dir ay "$testdata/media/compat/rainbow-128.tzx" resume=on fast_tape=off auto_play_image=off)
		tape_line=$(menu_line tape)
		[ -n "$tape_line" ] || { echo "cpu_compare: the menu has no line \"tape\"" >&2; exit 1; }
		downs=$(for ((i = 0; i < tape_line; ++i)); do printf ',DOWN'; done)
		resume_state "$dir" 17000 --keys 60:DOWN --keys 70:ENTER --keys 250:ENTER --keys 300:MENU --keys 310:FIRE \
			--keys 320:DOWN --keys 330:FIRE --keys "360:MENU$downs,RIGHT,MENU"
		;;
	*) echo "cpu_compare: unknown scene $scene (basic48, menu128, title, ay)" >&2; exit 2 ;;
	esac
done

# threads BUILD: one line per thread of the build's program: "TID NS WAKES".
threads() {
	local p=${pid[$1]} t ns key value wakes
	for t in /proc/$p/task/*; do
		read -r ns _ <"$t/schedstat" 2>/dev/null || continue
		wakes=0
		while read -r key value; do
			[ "$key" = voluntary_ctxt_switches: ] && wakes=$value
		done <"$t/status" 2>/dev/null || true
		echo "${t##*/} $ns $wakes"
	done
}
audio_bytes() { stat -c %s "$audio_dir/$1.raw" 2>/dev/null || echo 0; }

# measure SCENE STATE: SECONDS of both programs, looked at every quarter second so that a
# thread that ends is counted up to its last look; appends "SCENE STATE BUILD FIGURE VALUE"
# lines to the results.
measure() {
	local scene=$1 state=$2 b tid ns wakes key
	declare -A first_ns=() first_wakes=() last_ns=() last_wakes=() seen=() bytes0=() bytes1=()
	local looks=$((seconds * 4)) look t0 t1
	t0=$(date +%s%N)
	for b in "${builds[@]}"; do bytes0[$b]=$(audio_bytes "$b"); done
	for ((look = 0; look <= looks; ++look)); do
		for b in "${builds[@]}"; do
			while read -r tid ns wakes; do
				key=$b.$tid
				# A thread born while measured counts from nothing.
				[ -n "${first_ns[$key]:-}" ] || { if [ "$look" -eq 0 ]; then first_ns[$key]=$ns first_wakes[$key]=$wakes; else first_ns[$key]=0 first_wakes[$key]=0; fi; }
				last_ns[$key]=$ns last_wakes[$key]=$wakes seen[$key]=$look
			done < <(threads "$b")
		done
		[ "$look" -eq "$looks" ] || sleep 0.25
	done
	t1=$(date +%s%N)
	for b in "${builds[@]}"; do bytes1[$b]=$(audio_bytes "$b"); done
	local wall_s
	wall_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')
	for b in "${builds[@]}"; do
		local main_ns=0 main_wakes=0 audio_ns=0 audio_wakes=0 closed=0 audio_threads=0
		for key in "${!first_ns[@]}"; do
			[ "${key%%.*}" = "$b" ] || continue
			tid=${key#*.}
			if [ "$tid" = "${pid[$b]}" ]; then
				main_ns=$((last_ns[$key] - first_ns[$key])) main_wakes=$((last_wakes[$key] - first_wakes[$key]))
			else
				audio_ns=$((audio_ns + last_ns[$key] - first_ns[$key]))
				audio_wakes=$((audio_wakes + last_wakes[$key] - first_wakes[$key]))
				audio_threads=$((audio_threads + 1))
				[ "${seen[$key]}" -eq "$looks" ] || closed=1
			fi
		done
		[ "$audio_threads" -gt 0 ] || closed=1
		awk -v s="$scene" -v st="$state" -v b="$b" -v w="$wall_s" -v mn="$main_ns" -v mw="$main_wakes" \
			-v an="$audio_ns" -v aw="$audio_wakes" -v by=$((bytes1[$b] - bytes0[$b])) -v closed="$closed" 'BEGIN {
			f = by / 4 / 903.168
			printf "%s %s %s fps %.3f\n", s, st, b, f / w
			printf "%s %s %s main_ms %.3f\n", s, st, b, mn / 1e6 / w
			printf "%s %s %s audio_ms %.3f\n", s, st, b, an / 1e6 / w
			printf "%s %s %s total_ms %.3f\n", s, st, b, (mn + an) / 1e6 / w
			printf "%s %s %s main_wakes %.1f\n", s, st, b, mw / w
			printf "%s %s %s audio_wakes %.1f\n", s, st, b, aw / w
			printf "%s %s %s audio_closed %d\n", s, st, b, closed
			if(f > 0) {
				printf "%s %s %s main_us %.1f\n", s, st, b, mn / 1e3 / f
				printf "%s %s %s audio_us %.1f\n", s, st, b, an / 1e3 / f
				printf "%s %s %s total_us %.1f\n", s, st, b, (mn + an) / 1e3 / f
			}
		}' >>"$work/results"
	done
}

key() {
	local b=$1 k=$2
	DISPLAY=${display[$b]} xdotool search --sync --name '^Zorvexa$' windowfocus --sync keydown "$k" sleep 0.06 keyup "$k" >/dev/null 2>&1
}

run_scene() {
	local scene=$1 b
	rm -f "$audio_dir"/*.raw
	for b in "${builds[@]}"; do
		rm -rf "$work/run/$b"
		mkdir -p "$work/run"
		cp -a "$work/scene/$scene" "$work/run/$b"
		# The folder's paths name the scene's template: the options file names the games there.
		sed -i "s|$work/scene/$scene|$work/run/$b|g" "$work/run/$b/zorvexa.xml"
	done
	for b in "${builds[@]}"; do
		(cd "$work/run/$b" && exec env DISPLAY="${display[$b]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_dir/$b.raw" \
			SDL_DISKAUDIODELAY=12 taskset -c "${core[$b]}" "${program[$b]}" >"$work/run/$b/program.log" 2>&1) &
		pid[$b]=$!
	done
	# The subshell execs env, taskset and the program in turn: its pid is the program's.
	# Past the opening and the device's first seconds (the judgement of its clock).
	sleep 8
	if [ -n "$shots" ]; then
		for b in "${builds[@]}"; do cp "$work/fb.$b/Xvfb_screen0" "$shots/$scene-$b.xwd"; done
	fi
	measure "$scene" closed
	for b in "${builds[@]}"; do key "$b" Escape; done
	sleep 2 # the menu drawn, the silence long enough for the device to close
	measure "$scene" open
	for b in "${builds[@]}"; do
		kill -0 "${pid[$b]}" 2>/dev/null || { echo "cpu_compare: the $b program ended early:" >&2; cat "$work/run/$b/program.log" >&2; exit 1; }
	done
	stop_programs
}

for ((round = 1; round <= rounds; ++round)); do
	if ((round % 2)); then core=([old]=$core_a [new]=$core_b); else core=([old]=$core_b [new]=$core_a); fi
	for scene in "${scenes[@]}"; do
		echo "round $round of $rounds: $scene" >&2
		run_scene "$scene"
	done
done

# The medians of the rounds, each build's and new/old.
printf '\nCPU at real speed, medians of %d rounds of %d s (ms a second = tenths of a %% of a core;\n' "$rounds" "$seconds"
printf 'us a frame: per frame emulated; wakes: voluntary context switches a second)\n'
awk -v scenes="${scenes[*]}" '
	{ v[$1 " " $2 " " $3 " " $4] = v[$1 " " $2 " " $3 " " $4] " " $5 }
	function median(list,   a, n, i, j, t) {
		n = split(list, a, " ")
		if(n == 0) return ""
		for(i = 1; i <= n; ++i) for(j = i + 1; j <= n; ++j) if(a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
		return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
	}
	function get(k) { return (k in v) ? median(v[k]) : "" }
	END {
		n = split(scenes, sc, " ")
		split("closed open", states, " ")
		printf "%-8s %-6s %-4s %7s %9s %9s %9s %9s %9s %9s %7s %7s\n", "scene", "menu", "", "fps", "main ms/s", "audio ms/s", "total ms/s", "main us/f", "audio us/f", "total us/f", "main wk", "audio wk"
		for(i = 1; i <= n; ++i) for(s = 1; s <= 2; ++s) {
			for(bi = 1; bi <= 2; ++bi) {
				b = bi == 1 ? "old" : "new"; k = sc[i] " " states[s] " " b
				au = get(k " audio_ms"); if(get(k " audio_closed") + 0 > 0) au = au "*"
				uf = states[s] == "open" ? "-" : get(k " main_us"); af = states[s] == "open" ? "-" : get(k " audio_us"); tf = states[s] == "open" ? "-" : get(k " total_us")
				printf "%-8s %-6s %-4s %7s %9s %10s %10s %9s %10s %10s %7s %7s\n", sc[i], states[s], b, get(k " fps"), get(k " main_ms"), au, get(k " total_ms"), uf, af, tf, get(k " main_wakes"), get(k " audio_wakes")
			}
			o = sc[i] " " states[s] " old"; w = sc[i] " " states[s] " new"
			r = get(o " total_ms") > 0 ? get(w " total_ms") / get(o " total_ms") : 0
			rm = get(o " main_ms") > 0 ? get(w " main_ms") / get(o " main_ms") : 0
			ra = get(o " audio_ms") > 0 ? get(w " audio_ms") / get(o " audio_ms") : 0
			printf "%-8s %-6s new/old: total %.2f (%+.0f %%), main %.2f, audio %.2f\n", sc[i], states[s], r, 100 * (r - 1), rm, ra
		}
		print "(* the audio thread closed while measured: what it used before it went)"
	}' "$work/results"
