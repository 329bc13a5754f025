#!/bin/sh
# `unlha a -xr` against its peers on four inputs, side by side: each repetition runs every
# tool once on the same input, in an order that rotates between repetitions, and the
# ratios are taken within a repetition, so the load of a shared machine falls on all alike.
# Prints one Markdown table: median seconds (min–max), the median (min–max) of the
# per-repetition ratios against `tar | pigz -6`, the archive size and the peak RSS.
#
#   bench/unlha/peers_bench.sh [BUILD_DIR] [REPETITIONS]     (default: build, 3)
#   CORPUS=DIR    reuse a corpus made by bench/make_corpus.sh
#   INPUTS="big corpus corpus4 empty"   which inputs (default all four):
#                 big: one 1 GiB file (the corpus's files end to end); corpus; corpus4:
#                 four copies of it; empty: 200,000 empty files in 200 directories
#   JLHA=0        leave jlha out (it takes minutes on the 1 GiB file)
#
# Needs pigz, libdeflate-tools (libdeflate-gzip), zstd and jlha-utils.
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
reps=${2:-3}
unlha=$build/bin/unlha
[ -x "$unlha" ] || { echo "no $unlha: build the unlha target first" >&2; exit 1; }
for tool in pigz libdeflate-gzip zstd jlha; do
    command -v $tool >/dev/null || { echo "$tool is missing (apt-get install pigz libdeflate-tools zstd jlha-utils)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/peers-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
corpus=${CORPUS:-$work/corpus}
[ -d "$corpus" ] || sh "$root/bench/make_corpus.sh" "$corpus" >/dev/null
corpus=$(cd "$corpus" && pwd)
inputs=${INPUTS:-"big corpus corpus4 empty"}

# make_input NAME: the directory to archive.
make_input() {
    case $1 in
    corpus) echo "$corpus" ;;
    big)
        mkdir -p "$work/big"
        : > "$work/big/big.bin"
        while [ "$(stat -c %s "$work/big/big.bin")" -lt 1073741824 ]; do
            find "$corpus" -type f -print0 | sort -z | xargs -0 cat >> "$work/big/big.bin"
        done
        truncate -s 1073741824 "$work/big/big.bin"
        echo "$work/big" ;;
    corpus4)
        mkdir -p "$work/corpus4"
        for i in 1 2 3 4; do cp -r "$corpus" "$work/corpus4/copy$i"; done
        echo "$work/corpus4" ;;
    empty)
        mkdir -p "$work/empty"
        (cd "$work/empty" && for d in $(seq 1 200); do mkdir d$d && (cd d$d && seq 1 1000 | xargs touch); done)
        echo "$work/empty" ;;
    esac
}

tools="ours ours-jt1 pigz libdeflate zstd"
[ "${JLHA:-1}" = 0 ] || tools="$tools jlha"

# command TOOL DIR OUT: the shell command that archives DIR into OUT.
command_for() {
    case $1 in
    ours) echo "cd '$2' && '$unlha' a -xr '$3' '*.*' >/dev/null" ;;
    ours-jt1) echo "cd '$2' && '$unlha' a -xr -jt1 '$3' '*.*' >/dev/null" ;;
    pigz) echo "tar cf - -C '$2' . | pigz -6 > '$3'" ;;
    libdeflate) echo "tar cf - -C '$2' . | libdeflate-gzip -6 -c > '$3'" ;;
    zstd) echo "tar cf - -C '$2' . | zstd -q -3 -T0 > '$3'" ;;
    jlha) echo "cd '$2' && jlha a '$3' . >/dev/null" ;;
    esac
}

label() {
    case $1 in
    ours) echo "unlha a -xr (all cores)" ;;
    ours-jt1) echo "unlha a -xr -jt1" ;;
    pigz) echo "tar \\| pigz -6" ;;
    libdeflate) echo "tar \\| libdeflate-gzip -6" ;;
    zstd) echo "tar \\| zstd -3 -T0" ;;
    jlha) echo "jlha a" ;;
    esac
}

# stats FILE: "median (min–max)" of the numbers in FILE, with FORMAT.
stats() {
    sort -g "$1" | awk -v f="$2" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf f " (" f "–" f ")", m, v[1], v[NR] }'
}

cores=$(nproc)
echo "$cores cores, $reps repetitions, $(date -u +%Y-%m-%d); ratios against tar | pigz -6 of the same repetition"
echo
echo "| input | run | seconds | × pigz -6 | archive | peak RSS |"
echo "|---|---|---|---|---|---|"
for input in $inputs; do
    dir=$(make_input "$input")
    bytes=$(find "$dir" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }')
    files=$(find "$dir" -type f | wc -l)
    sync
    rep=0
    while [ $rep -lt "$reps" ]; do
        # Rotate the order: each tool runs first in some repetition.
        order=$(echo $tools | tr ' ' '\n' | awk -v r=$rep '{ t[NR - 1] = $0 } END { for (i = 0; i < NR; i++) print t[(i + r) % NR] }')
        for tool in $order; do
            out=$work/out.$tool
            rm -f "$out"
            /usr/bin/time -f "%e %M" -o "$work/time" sh -c "$(command_for "$tool" "$dir" "$out")"
            awk '{ print $1 }' "$work/time" >> "$work/secs.$tool"
            awk '{ printf "%.0f\n", $2 / 1024 }' "$work/time" >> "$work/rss.$tool"
            stat -c %s "$out" > "$work/size.$tool"
            rm -f "$out"
        done
        rep=$((rep + 1))
    done
    for tool in $tools; do
        paste -d' ' "$work/secs.$tool" "$work/secs.pigz" | awk '{ printf "%.4f\n", $1 / ($2 > 0 ? $2 : 0.01) }' > "$work/ratio.$tool"
        size=$(awk -v b="$bytes" '{ if (b > 0) printf "%.1f MB (%.1f%%)", $1 / 1e6, 100 * $1 / b; else printf "%.1f MB", $1 / 1e6 }' "$work/size.$tool")
        echo "| $input ($files files, $(awk -v b="$bytes" 'BEGIN { printf "%.0f MB", b / 1e6 }')) | $(label $tool) | $(stats "$work/secs.$tool" %.2f) | $(stats "$work/ratio.$tool" %.2f) | $size | $(stats "$work/rss.$tool" %.0f) MB |"
    done
    rm -f "$work"/secs.* "$work"/rss.* "$work"/ratio.* "$work"/size.*
    [ "$dir" = "$corpus" ] || rm -rf "$dir"
done
