#!/bin/sh
# `unlha t` against `lhasa t` for every method both read and jlha's library writes: one
# archive of the corpus per method (the same archive for both readers), the two tests
# run alternately ROUNDS times, medians printed as one Markdown table.
#
#   bench/unlha/methods_bench.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 5)
#   CORPUS=DIR         reuse a corpus already made by bench/make_corpus.sh
#   METHODS="lh1 lzs"  the methods to run (default: lh0 lh1 lh4 lh5 lh6 lh7 lzs lz5)
# Needs lhasa, javac and jlha's library (Debian openjdk-17-jdk-headless, libjlha-java).
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
methods=${METHODS:-"lh0 lh1 lh4 lh5 lh6 lh7 lzs lz5"}
cmake --build "$build" --target unlha >/dev/null
unlha=$build/bin/unlha
work=$(mktemp -d "${TMPDIR:-/tmp}/methods-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
corpus=${CORPUS:-$work/corpus}
[ -d "$corpus" ] || sh "$root/bench/make_corpus.sh" "$corpus" >/dev/null
corpus=$(cd "$corpus" && pwd)
jar=/usr/share/java/jlha.jar
javac -d "$work" -cp "$jar" "$root/tests/unlha/codec/fixtures/jlha/MakeLzh.java"
# Already compressed files are left out: where jlha's library falls back to storing
# them it can write a header one byte off, which ends the archive for every reader.
(cd "$corpus" && find . -type f | sed 's|^\./||' | grep -v -E '\.(gz|xz|bz2|zst|zip|jar|png|jpg)$' | sort) >"$work/files"

# seconds COMMAND...: wall-clock seconds of one run, which must succeed.
seconds() {
    start=$(date +%s.%N)
    if ! "$@" >/dev/null 2>"$work/err.txt"; then
        echo "failed: $* ($(head -c 200 "$work/err.txt"))" >&2
        exit 1
    fi
    awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", e - s }'
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bytes=$(cd "$corpus" && tr '\n' '\0' <"$work/files" | du -cb --files0-from=- | tail -1 | cut -f1)
echo "$(wc -l <"$work/files") files, $bytes bytes; medians of $rounds alternating runs"
echo
echo "| method | archive | unlha t | lhasa t | unlha / lhasa |"
echo "|---|---|---|---|---|"
for m in $methods; do
    archive=$work/$m.lzh
    (cd "$corpus" && java -cp "$jar:$work" MakeLzh "-$m-" "$archive" <"$work/files")
    entries=$("$unlha" l "$archive" | grep -c -e "-$m-" -e "-lh0-" || true)
    if [ "$entries" -ne "$(wc -l <"$work/files")" ]; then
        echo "| -$m- | jlha's archive lists $entries entries, not one per file | | | |"
        continue
    fi
    : >"$work/ours" && : >"$work/lhasa"
    i=0
    while [ $i -lt "$rounds" ]; do
        seconds "$unlha" t "$archive" >>"$work/ours"
        seconds lhasa tq "$archive" >>"$work/lhasa"
        i=$((i + 1))
    done
    ours=$(median "$work/ours") theirs=$(median "$work/lhasa")
    awk -v m="$m" -v size="$(stat -c %s "$archive")" -v o="$ours" -v t="$theirs" \
        'BEGIN { printf "| -%s- | %.1f MB | %.2f s | %.2f s | %.2f |\n", m, size / 1e6, o, t, o / t }'
    rm -f "$archive"
done
