#!/usr/bin/env bash
# One-step set-up for a fresh Debian machine, then run the emulator or the test suite.
#
#   tools/setup.sh run     install what is missing, build, provision res/, start the emulator
#   tools/setup.sh test    the same set-up, then the whole test suite (normal and sanitizer builds)
#   tools/setup.sh build   the set-up and the normal build only
#
# Idempotent: packages already installed, ROM images already in res/rom/ and up-to-date
# builds are left alone. ROM images come from $ZORVEXA_ROM_DIR when set (the test command
# sets it to ../shared/testdata/roms when that folder exists), otherwise from Debian's
# opense-basic package, an open replacement firmware. There is no open TR-DOS image.
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

packages=(
	cmake ninja-build g++ pkg-config
	libsdl1.2-dev zlib1g-dev libminizip-dev libpng-dev libtinyxml2-dev
	googletest libgtest-dev libbenchmark-dev
	pasmo opense-basic
	xvfb xdotool
	clang libclang-rt-dev
	valgrind
)
# The ARM cross-builds: compilers, qemu's user mode for their tests, and the target's
# libraries through Debian multiarch (tools/cmake/armhf.cmake, arm64.cmake).
cross_arches=(armhf arm64)
cross_packages=(
	crossbuild-essential-armhf crossbuild-essential-arm64 qemu-user
)
cross_arch_packages=(
	libsdl1.2debian zlib1g-dev libminizip-dev libpng-dev libtinyxml-dev libtinyxml2-dev
	libgtest-dev libbenchmark-dev
)

as_root() {
	if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The packages to install: the host's, and in test mode those of the ARM builds.
wanted_packages() {
	printf '%s\n' "${packages[@]}"
	[ "$mode" = test ] || return 0
	printf '%s\n' "${cross_packages[@]}"
	for arch in "${cross_arches[@]}"; do printf "%s:$arch\n" "${cross_arch_packages[@]}"; done
}

add_cross_architectures() {
	[ "$mode" = test ] || return 0
	local foreign
	foreign=$(dpkg --print-foreign-architectures)
	for arch in "${cross_arches[@]}"; do
		grep -qx "$arch" <<<"$foreign" || as_root dpkg --add-architecture "$arch"
	done
}

install_missing_packages() {
	local missing=() p
	add_cross_architectures
	while read -r p; do
		dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
	done < <(wanted_packages)
	[ ${#missing[@]} -eq 0 ] && return 0
	echo "setup: installing ${missing[*]}"
	as_root apt-get update -qq
	as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# provision_cross_sdl ARCH TRIPLET: Debian's libsdl1.2-dev cannot be installed for two
# architectures at once, so the target's copy is unpacked into build-cross-deps/TRIPLET (its
# headers, its pkg-config file and the link-time library name, which points at the multiarch
# libsdl1.2debian that the package list installs).
provision_cross_sdl() {
	local arch=$1 triplet=$2 dir="build-cross-deps/$2" tmp
	grep -qs "$root/$dir/lib" "$dir/pkgconfig/sdl.pc" && return 0
	tmp=$(mktemp -d)
	if ! (cd "$tmp" && quietly apt-get download "libsdl1.2-dev:$arch"); then
		as_root apt-get update -qq
		(cd "$tmp" && quietly apt-get download "libsdl1.2-dev:$arch")
	fi
	dpkg-deb -x "$tmp"/libsdl1.2-dev_*.deb "$tmp/x"
	rm -rf "$dir"
	mkdir -p "$dir/pkgconfig" "$dir/lib" "$dir/include"
	cp -r "$tmp/x/usr/include/SDL" "$dir/include/"
	ln -s "/usr/lib/$triplet/libSDL-1.2.so.0" "$dir/lib/libSDL.so"
	sed -e "s|^libdir=.*|libdir=$root/$dir/lib|" -e "s|^includedir=.*|includedir=$root/$dir/include|" \
		"$tmp/x/usr/lib/$triplet/pkgconfig/sdl.pc" >"$dir/pkgconfig/sdl.pc"
	rm -rf "$tmp"
}

# provision_rom NAME OPEN_FALLBACK: fills res/rom/NAME when it is missing.
provision_rom() {
	local name=$1 fallback=$2 target="res/rom/$1"
	[ -s "$target" ] && return 0
	mkdir -p res/rom
	if [ -n "${ZORVEXA_ROM_DIR:-}" ] && [ -s "$ZORVEXA_ROM_DIR/$name" ]; then
		cp "$ZORVEXA_ROM_DIR/$name" "$target"
	elif [ -n "$fallback" ] && [ -s "/usr/share/spectrum-roms/$fallback" ]; then
		cp "/usr/share/spectrum-roms/$fallback" "$target"
	else
		echo "setup: no $name available: $3" >&2
	fi
}

provision_roms() {
	provision_rom sos128.rom opense-stub.rom "the 128K editor will not work"
	provision_rom sos48.rom opense.rom "48K BASIC will not work"
	provision_rom dos513f.rom "" "there is no open TR-DOS image; the disk interface will not work"
}

# quietly COMMAND...: runs a command, showing its output only when it fails.
quietly() {
	local log status=0
	log=$(mktemp)
	"$@" >"$log" 2>&1 || status=$?
	[ $status -eq 0 ] || cat "$log"
	rm -f "$log"
	return $status
}

# configure DIR [cmake options...]: the first time only; later runs keep the settings.
configure() {
	local dir=$1; shift
	[ -f "$dir/build.ninja" ] || quietly cmake -S . -B "$dir" -G Ninja "$@"
}

# build DIR [cmake options...]: configures and makes everything.
build() {
	configure "$@"
	quietly ninja -C "$1"
}

# build_target DIR TARGET [cmake options...]: configures DIR, makes one target.
build_target() {
	local dir=$1 target=$2; shift 2
	configure "$dir" "$@"
	quietly ninja -C "$dir" "$target"
}

install_missing_packages
if [ "$mode" = test ] && [ -z "${ZORVEXA_ROM_DIR:-}" ] && [ -d ../shared/testdata/roms ]; then
	export ZORVEXA_ROM_DIR=$(cd ../shared/testdata/roms && pwd)
fi
provision_roms

case "$mode" in
run)
	build build -DCMAKE_BUILD_TYPE=Release
	exec ./build/zorvexa
	;;
build)
	build build -DCMAKE_BUILD_TYPE=Release
	;;
test)
	# Each stage says how long the one before it took, so that the whole stays well within
	# CI's time as the suite grows. The slow conformance suites run once, in the release
	# build; every other flavour runs the fast set.
	stage_started=$SECONDS stage_name=""
	stage() {
		[ -z "$stage_name" ] || echo "   ($stage_name: $((SECONDS - stage_started)) s)"
		stage_name=$1 stage_started=$SECONDS
		[ -z "$1" ] || echo "== $1"
	}
	jobs=$(nproc)
	stage "builds: release and sanitizer"
	build build -DCMAKE_BUILD_TYPE=Release
	build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEXA_SANITIZE=ON -DZORVEXA_BENCH=OFF
	stage "tests: release build"
	(cd build && ctest --output-on-failure -j "$jobs")
	stage "tests: sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
	(cd build-sanitize && ctest --output-on-failure -j "$jobs" -LE slow)
	stage "audio queue against the audio thread (ThreadSanitizer)"
	build_target build-tsan test_audio_thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEXA_TSAN=ON -DZORVEXA_BENCH=OFF
	(cd build-tsan && ctest --output-on-failure -L thread)
	stage "ARM: armhf and arm64 cross-builds, the armhf fast set under qemu-arm"
	provision_cross_sdl armhf arm-linux-gnueabihf
	provision_cross_sdl arm64 aarch64-linux-gnu
	build build-armhf -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/tools/cmake/armhf.cmake"
	build build-arm64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/tools/cmake/arm64.cmake"
	(cd build-armhf && ctest --output-on-failure -j "$jobs" -LE slow)
	if ls tests/fuzz/*Fuzz.cpp >/dev/null 2>&1; then
		stage "fuzz targets, ${ZORVEXA_FUZZ_SECONDS:-30} s each (libFuzzer, AddressSanitizer)"
		build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEXA_FUZZ=ON -DCMAKE_C_COMPILER=clang \
			-DCMAKE_CXX_COMPILER=clang++ -DZORVEXA_FUZZ_SECONDS="${ZORVEXA_FUZZ_SECONDS:-30}"
		(cd build-fuzz && ctest --output-on-failure -j "$jobs" -L fuzz)
	fi
	stage ''
	echo "== all tests passed: $((SECONDS / 60)) min $((SECONDS % 60)) s from the start, set-up included"
	;;
*)
	echo "usage: tools/setup.sh run|test|build" >&2
	exit 2
	;;
esac
