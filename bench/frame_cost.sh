#!/usr/bin/env bash
# Host instructions per emulated frame, counted by callgrind: the same figure on every run,
# whatever else the machine is doing. Four scenes, each through the headless runner (the
# emulation alone) and through the real program (emulation, picture conversion and sound,
# with SDL's dummy video driver):
#
#   boot      the boot menu
#   title     munchkin's title screen, loaded from the browser with fast tape loading
#   ay        rainbow-128 playing its AY music, loaded at real speed from the 128K editor's
#             Tape Loader, the tape opened from the browser and started from the menu (the
#             runner takes the same keys through its user interface)
#   load      munchkin loading at real tape speed
#
#   bench/frame_cost.sh [--build DIR] [--out DIR] [--cache] [--shots] [SCENE...]
#
# --build   the release build to measure (default build)
# --out     where the callgrind files and annotations go (default BUILD/frame-cost)
# --cache   also run the title scene with callgrind's cache simulation, with caches of a
#           small ARM core (32 KiB 4-way L1 each, 256 KiB 8-way L2, 64-byte lines)
# --shots   also write the program's display as each scene's measurement starts
#           (OUT/SCENE.bmp), to see that its keys still lead there
#
# The program is driven by bench/driver (preloaded): it gives the program a clock of its own
# (a step is a frame time of it), presses the keys a user would, takes the sound on the main
# thread as a sound card would and has callgrind count only the measured steps, so every run
# does the same work. The program's figures are divided by the frames it emulated in those
# steps (callgrind's count of frame ends). Menu lines are found by name in the runner's
# list of them (zorvexa-run --menu-lines). The runner's figure is the difference of two runs
# of different lengths, so its start-up and the way to the scene drop out. Budget: 300,000 a
# frame through the program in every scene, 250,000 for the emulation of a game (the title).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
out=""
cache=false
shots=false
scenes=()
while [ $# -gt 0 ]; do
	case "$1" in
	--build) build=$(cd "$2" && pwd); shift 2 ;;
	--out) out=$2; shift 2 ;;
	--cache) cache=true; shift ;;
	--shots) shots=true; shift ;;
	-h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
	-*) echo "frame_cost: unknown option $1" >&2; exit 2 ;;
	*) scenes+=("$1"); shift ;;
	esac
done
[ ${#scenes[@]} -gt 0 ] || scenes=(boot title ay load)
out=${out:-$build/frame-cost}
mkdir -p "$out"
out=$(cd "$out" && pwd)

testdata=${ZORVEXA_TESTDATA:-$root/../shared/testdata}
program="$build/zorvexa"
runner="$build/zorvexa-run"
driver="$build/bench/libzorvexa_frame_driver.so"
for f in "$program" "$runner" "$driver"; do
	[ -x "$f" ] || [ -f "$f" ] || { echo "frame_cost: $f is missing: build $build first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "frame_cost: valgrind is missing (Debian package valgrind)" >&2; exit 1; }

BUDGET_PROGRAM=300000
BUDGET_EMULATION=250000

# The menu's line NAME, counted from 0, from the runner's list of the menu's lines.
menu_line() {
	local n
	n=$("$runner" --menu-lines | awk -v name="$1" '$0 == name { print NR - 1; exit }')
	[ -n "$n" ] || { echo "frame_cost: the menu has no line \"$1\"" >&2; exit 1; }
	echo "$n"
}
# repeat TEXT N: TEXT N times.
repeat() { local i; for ((i = 0; i < $2; ++i)); do printf '%s' "$1"; done; }

# The keys that open the only file of the scene's games/ folder from the browser: ESCAPE
# opens the menu on "open file", fire opens the browser on "..", DOWN moves to the file.
OPEN_KEYS="60:ESCAPE,70:LCTRL,80:DOWN,90:LCTRL"
# From the boot menu into the 128K editor's Tape Loader, the tape opened without auto-play,
# then the menu (open again on "open file") walked down to its "tape" line, switched to "start".
tape_line=$(menu_line tape)
TAPE_LOADER_KEYS="60:DOWN,70:LALT,250:LALT,300:ESCAPE,310:LCTRL,320:DOWN,330:LCTRL,360:ESCAPE"
for ((i = 0; i < tape_line; ++i)); do TAPE_LOADER_KEYS+=",$((370 + 10 * i)):DOWN"; done
TAPE_LOADER_KEYS+=",$((370 + 10 * tape_line)):RIGHT,$((380 + 10 * tape_line)):ESCAPE"
# The same for the runner, by the names of its keys: ESCAPE is MENU, LCTRL FIRE, LALT ENTER.
RUNNER_TAPE_LOADER_KEYS="--keys 60:DOWN --keys 70:ENTER --keys 250:ENTER --keys 300:MENU --keys 310:FIRE --keys 320:DOWN"
RUNNER_TAPE_LOADER_KEYS+=" --keys 330:FIRE --keys 360:MENU$(repeat ,DOWN "$tape_line"),RIGHT,MENU"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# scene_dir NAME FILE OPTION=VALUE...: a working folder with the project's res/, the file in
# games/ and an options file naming it as the last file (and saying the help of the first
# start was shown, which would otherwise hold the machine behind it).
scene_dir() {
	local dir="$work/$1" file=$2 xml
	shift 2
	mkdir -p "$dir/games"
	ln -s "$root/res" "$dir/res"
	xml="<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Zorvexa>\n    <Options>\n        <help_shown>on</help_shown>\n"
	if [ -n "$file" ]; then
		[ -f "$file" ] || { echo "frame_cost: $file is missing (shared test data)" >&2; exit 1; }
		cp "$file" "$dir/games/"
		xml+="        <last_file>$dir/games/$(basename "$file")</last_file>\n"
	fi
	for kv in "$@"; do xml+="        <${kv%%=*}>${kv#*=}</${kv%%=*}>\n"; done
	xml+="    </Options>\n</Zorvexa>\n"
	printf "$xml" >"$dir/zorvexa.xml"
	cp "$dir/zorvexa.xml" "$dir/zorvexa.xml.scene"
	echo "$dir"
}

# calls FILE FUNCTION: how often FUNCTION (its full name) was called in a callgrind file.
calls() {
	awk -v f="$2" '
		/^c?fn=\(/ {
			rest = substr($0, index($0, "(")); p = index(rest, ")")
			id = substr(rest, 1, p); name = substr(rest, p + 2)
			if(name != "") names[id] = name
			if($0 ~ /^cfn=/) callee = id
			next
		}
		/^calls=/ { if(names[callee] == f) { split(substr($0, 7), a, " "); n += a[1] } }
		END { print n + 0 }' "$1"
}

# total FILE: the instruction count of a callgrind file.
total() { awk '/^summary:/ { print $2 }' "$1"; }

# inclusive FILE FUNCTION: the inclusive count of one function ("0" when it never ran).
inclusive() {
	callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
		awk -v f="$2" '!found && (index($0, ":" f "(") || index($0, ":" f " [")) { gsub(",", "", $1); print $1; found = 1 }
			END { if(!found) print 0 }'
}

# run_program NAME DIR KEYS FROM TO [VALGRIND OPTIONS...]: the program, measuring steps FROM..TO.
run_program() {
	local name=$1 dir=$2 keys=$3 from=$4 to=$5
	shift 5
	cp "$dir/zorvexa.xml.scene" "$dir/zorvexa.xml"
	(cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZORVEXA_DRIVE_STEPS=$((to + 1)) \
		ZORVEXA_DRIVE_KEYS="$keys" ZORVEXA_DRIVE_MEASURE="$from:$to" LD_PRELOAD="$driver" \
		valgrind --tool=callgrind --instr-atstart=no "$@" --callgrind-out-file="$out/$name.program.%p" \
		"$program" >"$out/$name.program.log" 2>&1)
	local f
	f=$(ls -t "$out/$name.program."*.1 | head -1)
	mv "$f" "$out/$name.program.callgrind"
	rm -f "$out/$name.program."[0-9]*
}

# run_runner NAME DIR FRAMES [RUNNER OPTIONS...]: the runner for FRAMES frames.
run_runner() {
	local name=$1 dir=$2 frames=$3
	shift 3
	cp "$dir/zorvexa.xml.scene" "$dir/zorvexa.xml"
	valgrind --tool=callgrind --callgrind-out-file="$out/$name.runner.$frames" \
		"$runner" --root "$dir" --options --frames "$frames" "$@" >"$out/$name.runner.log" 2>&1
}

# shot NAME DIR KEYS STEP: the program's display in step STEP of a plain run, as OUT/NAME.bmp.
shot() {
	local name=$1 dir=$2 keys=$3 step=$4
	cp "$dir/zorvexa.xml.scene" "$dir/zorvexa.xml"
	(cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZORVEXA_DRIVE_STEPS=$((step + 1)) \
		ZORVEXA_DRIVE_KEYS="$keys" ZORVEXA_DRIVE_SHOT="$step:$out/$name.bmp" LD_PRELOAD="$driver" "$program" >/dev/null 2>&1)
}

# measure NAME DIR KEYS FROM TO RUNNER_ARGS: both figures of one scene; RUNNER_ARGS is "-"
# when the runner cannot reach the scene.
declare -A per_program per_runner per_emulation per_picture per_sound program_frames
measure() {
	local name=$1 dir=$2 keys=$3 from=$4 to=$5 runner_args=$6
	local frames=$((to - from)) f
	if $shots; then shot "$name" "$dir" "$keys" "$from"; fi
	run_program "$name" "$dir" "$keys" "$from" "$to"
	f="$out/$name.program.callgrind"
	# The program's steps are frame times of its driven clock; what it emulated in them is
	# the count of frame ends.
	frames=$(calls "$f" "eUla::FrameUpdate()")
	[ "$frames" -gt 0 ] || { echo "frame_cost: the program emulated no frame in the $name scene" >&2; exit 1; }
	program_frames[$name]=$frames
	per_program[$name]=$(($(total "$f") / frames))
	per_emulation[$name]=$(($(inclusive "$f" xPlatform::eVazezeHandler::OnLoop) / frames))
	per_picture[$name]=$(($(inclusive "$f" xPlatform::UpdateScreen) / frames))
	per_sound[$name]=$(($(inclusive "$f" xPlatform::UpdateAudio) / frames))
	callgrind_annotate "$f" >"$out/$name.program.top.txt" 2>/dev/null
	callgrind_annotate --inclusive=yes "$f" >"$out/$name.program.inclusive.txt" 2>/dev/null
	if [ "$runner_args" != - ]; then
		# shellcheck disable=SC2086
		run_runner "$name" "$dir" "$from" $runner_args
		# shellcheck disable=SC2086
		run_runner "$name" "$dir" "$to" $runner_args
		per_runner[$name]=$((($(total "$out/$name.runner.$to") - $(total "$out/$name.runner.$from")) / (to - from)))
		callgrind_annotate "$out/$name.runner.$to" >"$out/$name.runner.top.txt" 2>/dev/null
	else
		per_runner[$name]="-"
	fi
}

# audible DIR KEYS FROM TO: whether the AY made sound in steps FROM..TO of a plain run.
audible() {
	local dir=$1 keys=$2 from=$3 to=$4 raw="$work/sound.raw"
	cp "$dir/zorvexa.xml.scene" "$dir/zorvexa.xml"
	(cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZORVEXA_DRIVE_STEPS=$((to + 1)) \
		ZORVEXA_DRIVE_KEYS="$keys" ZORVEXA_DRIVE_SOUND="$raw" LD_PRELOAD="$driver" "$program" >/dev/null 2>&1)
	# 176400 bytes a second of the driven clock, 20.48 ms a step: 3612.672 bytes a step; any
	# byte other than zero in the window (counted: a byte read back as text may be a newline).
	local first=$((from * 3612672 / 1000)) last=$((to * 3612672 / 1000))
	[ "$(tail -c +$((first + 1)) "$raw" | head -c $((last - first)) | tr -d '\0' | head -c 1 | wc -c)" -gt 0 ]
}

# runner_audible DIR FROM TO RUNNER_ARGS...: whether the AY made sound in frames FROM..TO of
# the runner.
runner_audible() {
	local dir=$1 from=$2 to=$3 wav="$work/sound.wav"
	shift 3
	cp "$dir/zorvexa.xml.scene" "$dir/zorvexa.xml"
	"$runner" --root "$dir" --options --frames "$to" --wav "$wav" --wav-source ay "$@" >/dev/null 2>&1
	# 903.2 stereo samples of 4 bytes a frame behind the 44-byte header.
	[ "$(tail -c +$((44 + from * 3613 + 1)) "$wav" | head -c $(((to - from) * 3612)) | tr -d '\0' | head -c 1 | wc -c)" -gt 0 ]
}

for scene in "${scenes[@]}"; do
	case "$scene" in
	boot)
		dir=$(scene_dir boot "")
		measure boot "$dir" "" 200 700 ""
		;;
	title)
		dir=$(scene_dir title "$testdata/media/munchkin.tap")
		# SPACE (LSHIFT) once the loader waits in PAUSE 0 on its picture: the title follows.
		measure title "$dir" "$OPEN_KEYS,520:LSHIFT" 1000 1500 "--open $dir/games/munchkin.tap --keys 430:SPACE"
		;;
	ay)
		dir=$(scene_dir ay "$testdata/media/compat/rainbow-128.tzx" fast_tape=off auto_play_image=off)
		if ! audible "$dir" "$TAPE_LOADER_KEYS" 17000 17500; then
			echo "frame_cost: rainbow-128 made no AY sound in steps 17000-17500: the scene has moved" >&2
			exit 1
		fi
		# shellcheck disable=SC2086
		if ! runner_audible "$dir" 17000 17500 $RUNNER_TAPE_LOADER_KEYS; then
			echo "frame_cost: rainbow-128 made no AY sound in the runner's frames 17000-17500: the scene has moved" >&2
			exit 1
		fi
		measure ay "$dir" "$TAPE_LOADER_KEYS" 17000 17500 "$RUNNER_TAPE_LOADER_KEYS"
		;;
	load)
		dir=$(scene_dir load "$testdata/media/munchkin.tap" fast_tape=off)
		measure load "$dir" "$OPEN_KEYS" 1000 1500 "--open $dir/games/munchkin.tap"
		;;
	*)
		echo "frame_cost: unknown scene $scene (boot, title, ay, load)" >&2
		exit 2
		;;
	esac
done

printf '\nHost instructions per emulated frame (callgrind, %s)\n' "$(uname -m)"
verdict() { [ "$1" -le "$2" ] && echo "within" || echo "OVER"; }
printf '%-6s %12s %12s   %12s %12s %12s %8s  %s\n' scene runner program "emulation" picture sound frames budget
for scene in "${scenes[@]}"; do
	printf '%-6s %12s %12s   %12s %12s %12s %8s  %s\n' "$scene" "${per_runner[$scene]}" "${per_program[$scene]}" \
		"${per_emulation[$scene]}" "${per_picture[$scene]}" "${per_sound[$scene]}" "${program_frames[$scene]}" \
		"$(verdict "${per_program[$scene]}" $BUDGET_PROGRAM)"
done
echo "(runner: the headless runner; program: the whole main loop; emulation, picture and sound:"
echo " the program's OnLoop, UpdateScreen and UpdateAudio, inclusive; all per frame emulated;"
echo " frames: those the program emulated in its measured steps; budget: the program's figure"
echo " against $BUDGET_PROGRAM)"
if [ -n "${per_program[title]:-}" ]; then
	echo "budget for the emulation of a game (title): ${per_runner[title]} of $BUDGET_EMULATION: $(verdict "${per_runner[title]}" $BUDGET_EMULATION)"
fi
for scene in "${scenes[@]}"; do
	echo
	echo "Where the $scene scene's instructions go (program, own cost, top 12):"
	awk '/^-+$/ { n++ } n >= 5 && NF > 1 && shown++ < 12' "$out/$scene.program.top.txt"
done

if $cache; then
	dir=$(scene_dir cache "$testdata/media/munchkin.tap")
	run_program cache "$dir" "$OPEN_KEYS,520:LSHIFT" 1000 1500 --cache-sim=yes \
		--I1=32768,4,64 --D1=32768,4,64 --LL=262144,8,64
	callgrind_annotate "$out/cache.program.callgrind" >"$out/cache.program.top.txt" 2>/dev/null
	echo
	echo "Cache simulation, title scene, 500 frames (32 KiB L1s, 256 KiB L2):"
	callgrind_annotate --sort=D1mr "$out/cache.program.callgrind" 2>/dev/null | awk '/^-+$/ { n++ } n >= 5 && NF > 1 && shown++ < 16'
fi
echo
echo "callgrind files and annotations: $out"
