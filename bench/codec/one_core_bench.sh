#!/bin/sh
# One core against the DEFLATE peers on the same input: `unlha a -jt1` over the corpus
# of bench/make_corpus.sh, and codec_bench over a tar of that corpus, against
# `libdeflate-gzip -6` and `gzip -6` on the same tar. The runs alternate, REPS rounds;
# prints per run the median (min-max) processor seconds (user + system: one core's
# work, steadier than the wall clock on a shared machine) and output size, then the
# median (min-max) of the per-round ratios against each peer.
#
#   bench/codec/one_core_bench.sh [BUILD_DIR] [REPS]    (default: build 5; use a Release build)
#   CORPUS=DIR   reuse a corpus already made by bench/make_corpus.sh
#   LEVEL=N      our level (default 5)
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
reps=${2:-5}
level=${LEVEL:-5}
for tool in libdeflate-gzip gzip tar /usr/bin/time; do
    command -v $tool >/dev/null || { echo "$tool is missing (Debian libdeflate-tools, gzip, tar, time)" >&2; exit 2; }
done
cmake --build "$build" --target codec_bench unlha >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/one-core-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
corpus=${CORPUS:-$work/corpus}
[ -d "$corpus" ] || sh "$root/bench/make_corpus.sh" "$corpus" >/dev/null
corpus=$(cd "$corpus" && pwd)
mkdir "$work/tar"
tar cf "$work/tar/corpus.tar" -C "$corpus" .
tarfile=$work/tar/corpus.tar

# run NAME COMMAND...: one timed run; appends "NAME SECONDS BYTES" to $work/times, the
# bytes being the size of $work/out. For codec_bench, the encoding's processor seconds
# and packed size it prints (loading the tar and decoding left out).
run() {
    name=$1
    shift
    rm -f "$work/out"
    /usr/bin/time -f "%U %S" -o "$work/cpu" "$@" >"$work/stdout" 2>"$work/stderr" ||
        { echo "$name failed: $(head -c 300 "$work/stderr")" >&2; exit 1; }
    if [ -f "$work/out" ]; then
        echo "$name $(awk '{ print $1 + $2 }' "$work/cpu") $(stat -c %s "$work/out")" >>"$work/times"
    else
        awk -v n="$name" '$1 == "-lh5-" { print n, $NF, $6 }' "$work/stdout" >>"$work/times"
    fi
}

: >"$work/times"
i=0
while [ $i -lt "$reps" ]; do
    run "unlha_a_-jt1" sh -c "cd '$corpus' && '$build/bin/unlha' a -xra -jt1 -jl$level '$work/out.lzh' '*.*' && mv '$work/out.lzh' '$work/out'"
    run "libdeflate-gzip_-6" sh -c "libdeflate-gzip -6 -c '$tarfile' >'$work/out'"
    run "codec_bench_tar" "$build/bin/codec_bench" "$work/tar" "lh5:$level"
    run "gzip_-6" sh -c "gzip -6 -c '$tarfile' >'$work/out'"
    i=$((i + 1))
done

echo "Corpus: $(find "$corpus" -type f | wc -l) files; tar $(stat -c %s "$tarfile") bytes; level $level; $reps rounds, alternating; $(date -u +%Y-%m-%d)"
echo
awk -v reps="$reps" '
    function sort(a, n,   i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }
    function summary(a, n) { sort(a, n); return sprintf("%.2f (%.2f-%.2f)", a[int((n + 1) / 2)], a[1], a[n]) }
    { k = ++count[$1]; secs[$1, k] = $2; bytes[$1] = $3 }
    END {
        names[1] = "unlha_a_-jt1"; names[2] = "codec_bench_tar"; names[3] = "libdeflate-gzip_-6"; names[4] = "gzip_-6"
        print "| run | processor seconds, median (min-max) | output bytes |"
        print "|---|---|---|"
        for (n = 1; n <= 4; n++) {
            for (k = 1; k <= reps; k++) v[k] = secs[names[n], k]
            printf "| %s | %s | %d |\n", names[n], summary(v, reps), bytes[names[n]]
        }
        print ""
        print "| ratio (seconds of ours / seconds of peer, per round) | median (min-max) |"
        print "|---|---|"
        for (o = 1; o <= 2; o++) for (p = 3; p <= 4; p++) {
            for (k = 1; k <= reps; k++) v[k] = secs[names[o], k] / secs[names[p], k]
            printf "| %s / %s | %s |\n", names[o], names[p], summary(v, reps)
        }
    }' "$work/times"
