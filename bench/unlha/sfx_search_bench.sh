#!/bin/sh
# The self-extracting search on a hostile file against a file of random bytes of the same
# size: `unlha l` on each (both are refused as no archive), run alternately ROUNDS times,
# medians printed as one Markdown table. The hostile file holds a level-1 header with a
# right checksum every 28 bytes of its first 64 KiB, all of them sharing one chain of
# extensions a megabyte long: each is a start the search must try.
#
#   bench/unlha/sfx_search_bench.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 5)
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
cmake --build "$build" --target unlha >/dev/null
unlha=$build/bin/unlha
work=$(mktemp -d "${TMPDIR:-/tmp}/sfx-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

perl -e '
    my $step = 28;
    my $starts = int(65536 / $step) + 1;
    for my $k (1 .. $starts) {
        # size, checksum, method, packed size (all of the file), original size, time,
        # attribute, level 1, no name, CRC, OS id, the first extension size.
        my $h = pack("CC", 25, 0) . "-lh5-" . pack("VVVCCCvAv", 0xFFFFFFFF, 0, 0, 0x20, 1, 0, 0, "M", $k < $starts ? $step : 3);
        my $sum = 0;
        $sum += ord for split //, substr($h, 2);
        substr($h, 1, 1) = chr($sum & 0xFF);
        print "\x7F", $h;
    }
    print "\x7F\x03\x00" x 350000;
' >"$work/hostile.exe"
head -c "$(stat -c %s "$work/hostile.exe")" /dev/urandom >"$work/random.exe"

# seconds FILE: wall-clock seconds of `unlha l FILE`, which must refuse it as no archive.
seconds() {
    start=$(date +%s.%N)
    if "$unlha" l "$1" >/dev/null 2>"$work/err.txt" || ! grep -q "0x800C" "$work/err.txt"; then
        echo "unexpected result for $1: $(head -c 200 "$work/err.txt")" >&2
        exit 1
    fi
    awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", e - s }'
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/hostile" && : >"$work/random"
i=0
while [ $i -lt "$rounds" ]; do
    seconds "$work/hostile.exe" >>"$work/hostile"
    seconds "$work/random.exe" >>"$work/random"
    i=$((i + 1))
done
echo "$(stat -c %s "$work/hostile.exe") bytes each; medians of $rounds alternating runs"
echo
echo "| file | unlha l |"
echo "|---|---|"
echo "| hostile stub | $(median "$work/hostile") s |"
echo "| random bytes | $(median "$work/random") s |"
