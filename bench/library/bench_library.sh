#!/bin/sh
# The archiver library against the format engine alone, on the benchmark corpus:
#   1. `unlha a -xr` of the corpus vs `archive_bench write` of the same tree (goal: at
#      most 1.05 times the engine's time);
#   2. `unlha l` and `unlha t` of that archive (reading its headers, decoding it);
#   3. `unlha u -xr` of that archive after one file changed vs the full run (goal: under
#      a tenth: unchanged entries are copied compressed).
#
#   bench/library/bench_library.sh BUILD_DIR [CORPUS_DIR] [RUNS]
#
# BUILD_DIR must hold bin/unlha and bin/archive_bench (cmake --build BUILD_DIR --target
# unlha archive_bench). CORPUS_DIR (copied, never changed) defaults to a fresh corpus
# from bench/make_corpus.sh. Each figure is the best wall time of RUNS runs (default 3).
# CPUS=0,1 runs every timed command on those cores only (taskset), with as many threads.
set -eu
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${3:-3}
WORK=$(mktemp -d /tmp/unlha-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"

CORPUS="$WORK/corpus"
if [ $# -ge 2 ]; then
    cp -a "$2" "$CORPUS"
else
    "$HERE/make_corpus.sh" "$CORPUS" >/dev/null
fi

PIN=""
JT=""
ET=""
if [ -n "${CPUS:-}" ]; then
    n=$(echo "$CPUS" | tr ',' '\n' | wc -l)
    PIN="taskset -c $CPUS"
    JT="-jt$n"
    ET="-t $n"
fi
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
smaller() { awk "BEGIN { exit !($1 < $2) }"; }
# seconds one command takes in the corpus directory; its output is kept in $WORK/out.
# A command that fails gives no figure: the run stops.
timed() {
    t0=$(now)
    # shellcheck disable=SC2086
    if ! (cd "$CORPUS" && $PIN "$@") >"$WORK/out" 2>&1; then
        echo "failed: $*" >&2
        cat "$WORK/out" >&2
        exit 1
    fi
    t1=$(now)
    calc "$t1 - $t0"
}

files=$(find "$CORPUS" -type f | wc -l)
bytes=$(du -sb "$CORPUS" | cut -f1)
echo "corpus: $CORPUS, $files files, $bytes bytes, $(nproc) cores${CPUS:+, run on cores $CPUS}"

# The two are run alternately, so that both see the same load; best of RUNS each.
engine=""
library=""
i=0
while [ $i -lt "$RUNS" ]; do
    rm -f "$WORK/engine.lzh" "$WORK/unlha.lzh"
    # shellcheck disable=SC2086
    t=$(timed "$BUILD/bin/archive_bench" write "$CORPUS" "$WORK/engine.lzh" $ET)
    if [ -z "$engine" ] || smaller "$t" "$engine"; then engine=$t; fi
    # shellcheck disable=SC2086
    t=$(timed "$BUILD/bin/unlha" a -xr $JT "$WORK/unlha.lzh" '*.*')
    if [ -z "$library" ] || smaller "$t" "$library"; then library=$t; fi
    i=$((i + 1))
done
printf 'engine alone (archive_bench write): %.2f s\n' "$engine"
printf 'unlha a -xr:                        %.2f s  (%.3f x the engine)\n' "$library" "$(calc "$library / $engine")"
(cd "$CORPUS" && "$BUILD/bin/unlha" a -xr "$WORK/full.lzh" '*.*' >/dev/null)
echo "archive: $(stat -c %s "$WORK/full.lzh") bytes"

# Reading: the whole archive listed, then tested; best of RUNS each.
for command in l t; do
    b=""
    i=0
    while [ $i -lt "$RUNS" ]; do
        t=$(timed "$BUILD/bin/unlha" "$command" "$WORK/full.lzh")
        if [ -z "$b" ] || smaller "$t" "$b"; then b=$t; fi
        i=$((i + 1))
    done
    printf 'unlha %s of the archive:             %.3f s\n' "$command" "$b"
done

# One file changed: a file of median size, then the largest file (the worst case, which
# must be recompressed on one core), each given new content and a time newer than the
# archived one (whatever the corpus's own times are), and each run must replace it.
update() {
    victim=$1
    archived=$(stat -c %Y "$victim")
    b=""
    i=0
    while [ $i -lt "$RUNS" ]; do
        cp "$WORK/full.lzh" "$WORK/update.lzh"
        # The copy's own writeback is not the update's cost: let it reach the disk first.
        sync "$WORK/update.lzh"
        echo "changed $i" >>"$victim"
        touch -d "@$((archived + 10 + i))" "$victim"
        # shellcheck disable=SC2086
        t=$(timed "$BUILD/bin/unlha" u -xr $JT "$WORK/update.lzh" '*.*')
        if ! grep -q " 1 replaced" "$WORK/out"; then
            echo "the update did not replace exactly the changed file:" >&2
            cat "$WORK/out" >&2
            exit 1
        fi
        if [ -z "$b" ] || smaller "$t" "$b"; then b=$t; fi
        i=$((i + 1))
    done
    # Its archived time back, so that the next case changes one file only.
    touch -d "@$archived" "$victim"
    printf 'unlha u -xr, one file changed:      %.2f s  (%.3f of the full run; %s, %s bytes)\n' \
        "$b" "$(calc "$b / $library")" "${victim#"$CORPUS"/}" "$(stat -c %s "$victim")"
    "$BUILD/bin/unlha" t "$WORK/update.lzh" >/dev/null
}
sizes=$(find "$CORPUS" -type f -printf '%s %p\n' | sort -n)
update "$(echo "$sizes" | sed -n "$(($(echo "$sizes" | wc -l) / 2))p" | cut -d' ' -f2-)"
update "$(echo "$sizes" | tail -1 | cut -d' ' -f2-)"
echo "updated archives test clean"
