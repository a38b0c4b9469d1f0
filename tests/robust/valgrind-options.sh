#!/bin/sh
# valgrind-options.sh VALGRIND RUNNER ROOT SEEDS: starts the headless runner under memcheck
# with each bad options file in its working directory: the seeds, a file of 50,000 nested
# elements and one over 1 MiB. Every run must end normally without a memcheck error.
set -eu
valgrind=$1 runner=$2 root=$3 seeds=$4
work=$(mktemp -d /tmp/zorvexa-valgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/made"
awk 'BEGIN { printf "<Zorvexa><Options>"; for (i = 0; i < 50000; i++) printf "<a>"; }' >"$work/made/deep.xml"
awk 'BEGIN { printf "<Zorvexa><Options><volume>80%%</volume>"; for (i = 0; i < 20000; i++) printf "%060d\n", 0;
	printf "</Options></Zorvexa>"; }' >"$work/made/huge.xml"
for file in "$seeds"/* "$work"/made/*; do
	cp "$file" "$work/zorvexa.xml"
	if ! "$valgrind" -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
		"$runner" --root "$work" --options --frames 1 >"$work/out" 2>&1; then
		echo "memcheck or the runner failed with $(basename "$file"):"
		cat "$work/out"
		exit 1
	fi
	echo "clean: $(basename "$file")"
done
