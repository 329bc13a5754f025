#!/bin/sh
# `unlha x` of the benchmark corpus against bsdtar and 7zz extracting the same archive
# (goal: at most 1.0 times bsdtar's wall time).
#
#   bench/library/extract_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
#
# BUILD_DIR must hold bin/unlha. CORPUS_DIR (read, never changed) defaults to a fresh
# corpus from bench/make_corpus.sh. The three extractors run in turn, RUNS rounds
# (default 7), each into a fresh directory on the same file system, removed after its
# timing; the figures are the median (min–max) of each and of the per-round ratios.
set -eu
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${3:-7}
WORK=$(mktemp -d /tmp/unlha-extract-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"

if [ $# -ge 2 ]; then
    CORPUS=$(cd "$2" && pwd)
else
    CORPUS="$WORK/corpus"
    "$HERE/make_corpus.sh" "$CORPUS" >/dev/null
fi
ARCHIVE="$WORK/corpus.lzh"
(cd "$CORPUS" && "$BUILD/bin/unlha" a -xr "$ARCHIVE" '*.*' >/dev/null)

now() { date +%s.%N; }
# Seconds one extractor takes into a fresh directory; a failing one stops the run.
timed() {
    mkdir "$WORK/out"
    t0=$(now)
    if ! (cd "$WORK/out" && "$@") >"$WORK/log" 2>&1; then
        echo "failed: $*" >&2
        cat "$WORK/log" >&2
        exit 1
    fi
    t1=$(now)
    rm -rf "$WORK/out"
    awk "BEGIN { printf \"%.3f\", $t1 - $t0 }"
}
# median (min–max) of the numbers on standard input
summary() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f (%.3f–%.3f)", m, v[1], v[NR] }'; }

: >"$WORK/unlha" ; : >"$WORK/bsdtar" ; : >"$WORK/7zz" ; : >"$WORK/r_bsdtar" ; : >"$WORK/r_7zz"
i=0
while [ $i -lt "$RUNS" ]; do
    u=$(timed "$BUILD/bin/unlha" x "$ARCHIVE")
    b=$(timed bsdtar xf "$ARCHIVE")
    z=$(timed 7zz x -bd -y "$ARCHIVE")
    echo "$u" >>"$WORK/unlha"; echo "$b" >>"$WORK/bsdtar"; echo "$z" >>"$WORK/7zz"
    awk "BEGIN { print $u / $b }" >>"$WORK/r_bsdtar"
    awk "BEGIN { print $u / $z }" >>"$WORK/r_7zz"
    i=$((i + 1))
done
files=$(find "$CORPUS" -type f | wc -l)
echo "extracting $files files, $RUNS rounds, seconds: median (min–max)"
echo "unlha x:  $(summary <"$WORK/unlha")"
echo "bsdtar x: $(summary <"$WORK/bsdtar")"
echo "7zz x:    $(summary <"$WORK/7zz")"
echo "unlha / bsdtar: $(summary <"$WORK/r_bsdtar")"
echo "unlha / 7zz:    $(summary <"$WORK/r_7zz")"
