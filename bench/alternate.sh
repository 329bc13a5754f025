#!/bin/sh
# Times shell commands side by side on a shared machine: one run of each in turn,
# REPS rounds, then the median (min-max) wall seconds of each and its ratio to the
# first command's median.
#
#   bench/alternate.sh REPS 'COMMAND 1' 'COMMAND 2' ...
set -eu
reps=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/alternate.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
r=0
while [ "$r" -lt "$reps" ]; do
    i=0
    for cmd in "$@"; do
        /usr/bin/time -f %e -a -o "$work/$i" sh -c "$cmd" >/dev/null 2>&1 || echo "failed: $cmd" >&2
        i=$((i + 1))
    done
    r=$((r + 1))
done
first=""
i=0
for cmd in "$@"; do
    line=$(sort -n "$work/$i" | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f %.2f %.2f", m, v[1], v[NR] }')
    set -- $line
    [ -n "$first" ] || first=$1
    printf '| %s | %s s (%s-%s) | %s |\n' "$cmd" "$1" "$2" "$3" "$(awk -v a="$1" -v b="$first" 'BEGIN { printf "%.2f", a / b }')"
    i=$((i + 1))
done
