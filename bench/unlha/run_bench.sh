#!/bin/sh
# Archive benchmark: our writer at each method and level with one thread and with all
# cores, jlha, tar | gzip, our test pass against `lhasa t`, and a 2 GiB file, on the
# corpus of bench/make_corpus.sh. Prints one Markdown table.
#
#   bench/unlha/run_bench.sh [BUILD_DIR]      (default: build)
#   CORPUS=DIR   reuse a corpus already made by bench/make_corpus.sh
#   BIG=0        skip the 2 GiB file
#   LEVELS="1 5 9"  levels to run for each method
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target archive_bench >/dev/null
bench=$build/bin/archive_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/unlha-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
corpus=${CORPUS:-$work/corpus}
[ -d "$corpus" ] || sh "$root/bench/make_corpus.sh" "$corpus" >/dev/null
corpus=$(cd "$corpus" && pwd)
cores=$(nproc)
levels=${LEVELS:-"1 5 9"}

bytes_of() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }'; }
input=$(bytes_of "$corpus")
files=$(find "$corpus" -type f | wc -l)

# measure LABEL INPUT_BYTES OUTPUT_FILE COMMAND...: one table row; sets $secs, and $wrote
# to the seconds archive_bench spent writing (the whole run less listing the tree).
measure() {
    label=$1 inbytes=$2 out=$3
    shift 3
    rm -f "$out"
    if ! /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt"; then
        echo "| $label | failed: $(head -c 200 "$work/err.txt" | tr '\n' ' ') | | | |"
        secs=0 wrote=0
        return
    fi
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, a, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + a[i]; print s }' "$work/time.txt")
    wrote=$(awk '/^wrote the archive in/ { print $5 }' "$work/err.txt")
    wrote=${wrote:-$secs}
    rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$work/time.txt")
    if [ -f "$out" ]; then
        size=$(stat -c %s "$out")
        sizecol=$(awk -v s="$size" -v i="$inbytes" 'BEGIN { printf "%.2f MB (%.1f%%)", s / 1e6, 100 * s / i }')
    else
        sizecol="-"
    fi
    awk -v l="$label" -v t="$secs" -v i="$inbytes" -v sz="$sizecol" -v r="$rss" \
        'BEGIN { printf "| %s | %.2f | %.1f | %s | %s MB |\n", l, t, i / 1e6 / (t > 0 ? t : 0.001), sz, r }'
}

echo "Corpus: $files files, $(awk -v i="$input" 'BEGIN { printf "%.1f", i / 1e6 }') MB; $cores cores; $(date -u +%Y-%m-%d)"
echo
echo "| run | seconds | MB/s | archive | peak RSS |"
echo "|---|---|---|---|---|"
speedups="" writerups=""
for m in lh5 lh6 lh7; do
    for l in $levels; do
        measure "ours -$m- level $l, 1 thread" "$input" "$work/$m-$l-1.lzh" "$bench" write "$corpus" "$work/$m-$l-1.lzh" -m $m -l $l -t 1
        one=$secs onewrote=$wrote
        measure "ours -$m- level $l, $cores threads" "$input" "$work/$m-$l-n.lzh" "$bench" write "$corpus" "$work/$m-$l-n.lzh" -m $m -l $l -t 0
        cmp -s "$work/$m-$l-1.lzh" "$work/$m-$l-n.lzh" || echo "| -$m- level $l: archives differ between 1 and $cores threads | | | | |"
        speedups="$speedups -$m-/$l: $(awk -v a="$one" -v b="$secs" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.001) }')x;"
        writerups="$writerups -$m-/$l: $(awk -v a="$onewrote" -v b="$wrote" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.001) }')x;"
        [ "$m-$l" = lh5-5 ] || rm -f "$work/$m-$l-1.lzh"
        rm -f "$work/$m-$l-n.lzh"
    done
done
(cd "$corpus" && measure "jlha -lh5-, all cores" "$input" "$work/jlha5.lzh" jlha a "$work/jlha5.lzh" usr)
(cd "$corpus" && measure "jlha -lh5-, 1 core" "$input" "$work/jlha5-1.lzh" taskset -c 0 jlha a "$work/jlha5-1.lzh" usr)
(cd "$corpus" && measure "jlha -lh7-, all cores" "$input" "$work/jlha7.lzh" jlha ao7 "$work/jlha7.lzh" usr)
rm -f "$work/jlha5-1.lzh" "$work/jlha7.lzh"
measure "tar \\| gzip -6" "$input" "$work/c6.tar.gz" sh -c 'tar cf - -C "$1" . | gzip -6 > "$2"' sh "$corpus" "$work/c6.tar.gz"
measure "tar \\| gzip -1" "$input" "$work/c1.tar.gz" sh -c 'tar cf - -C "$1" . | gzip -1 > "$2"' sh "$corpus" "$work/c1.tar.gz"
rm -f "$work"/c*.tar.gz
measure "test: ours, our -lh5- archive" "$input" "$work/none" "$bench" test "$work/lh5-5-1.lzh"
measure "test: lhasa t, our -lh5- archive" "$input" "$work/none" lhasa t "$work/lh5-5-1.lzh"
measure "test: ours, jlha -lh5- archive" "$input" "$work/none" "$bench" test "$work/jlha5.lzh"
measure "test: lhasa t, jlha -lh5- archive" "$input" "$work/none" lhasa t "$work/jlha5.lzh"
rm -f "$work"/*.lzh

if [ "${BIG:-1}" != 0 ]; then
    # The corpus plus one 2 GiB file made of corpus bytes over and over.
    mkdir "$work/big"
    cp -al "$corpus/." "$work/big/"
    while find "$corpus" -type f -exec cat {} + ; do :; done 2>/dev/null | head -c 2147483648 > "$work/big/big.bin" || true
    bigin=$(bytes_of "$work/big")
    measure "ours -lh5- level 5, $cores threads, with a 2 GiB file" "$bigin" "$work/big.lzh" "$bench" write "$work/big" "$work/big.lzh" -m lh5 -l 5 -t 0
    measure "test: ours, that archive" "$bigin" "$work/none" "$bench" test "$work/big.lzh"
fi
echo
echo "All cores vs 1 thread (target 0.7 x min(cores, 8) = $(awk -v c="$cores" 'BEGIN { printf "%.1f", 0.7 * (c < 8 ? c : 8) }')x):$speedups"
echo "The same, writing only (listing the tree left out):$writerups"
echo "Peak RSS limit with $cores workers: $((64 + 16 * cores)) MiB."
