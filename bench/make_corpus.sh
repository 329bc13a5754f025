#!/bin/sh
# Builds the benchmark corpus: about 100 MB of real files from /usr/share and /usr/lib
# (headers, documentation, compressed man pages, locale data, scripts, shared
# libraries, fonts), copied with their relative paths and times into DEST.
#
#   bench/make_corpus.sh DEST        build the corpus in DEST (must be empty or absent)
#   bench/make_corpus.sh --list      only print the chosen files
#
# The choice is deterministic: every source below is listed in byte order (LC_ALL=C)
# and sampled evenly by size up to its budget, so the same installed packages give
# the same corpus on any machine.
set -eu
export LC_ALL=C

# source directory, budget in MB
SOURCES="
/usr/include 24
/usr/share/doc 12
/usr/share/man 8
/usr/share/i18n 8
/usr/lib/python3.11 14
/usr/share/perl 6
/usr/share/cmake-3.25 4
/usr/lib/x86_64-linux-gnu 18
/usr/share/fonts 6
"
MAX_FILE=8388608   # no single file above 8 MiB

choose() {
    echo "$SOURCES" | while read -r dir mb; do
        [ -n "$dir" ] && [ -d "$dir" ] || continue
        find "$dir" -type f -size +0c ! -name '*.pyc' -printf '%s %p\n' 2>/dev/null \
            | sort -k2 \
            | awk -v budget=$((mb * 1000000)) -v max=$MAX_FILE '
                { size[NR] = $1; $1 = ""; path[NR] = substr($0, 2); if (size[NR] <= max) total += size[NR] }
                END {
                    frac = total > budget ? budget / total : 1
                    for (i = 1; i <= NR; i++) {
                        if (size[i] > max) continue
                        want += size[i] * frac
                        if (got + size[i] <= want + 65536) { print path[i]; got += size[i] }
                    }
                }'
    done
}

if [ "${1:-}" = "--list" ]; then
    choose
    exit 0
fi
if [ $# -ne 1 ]; then
    echo "usage: $0 DEST | --list" >&2
    exit 2
fi
dest=$1
mkdir -p "$dest"
if [ -n "$(ls -A "$dest")" ]; then
    echo "$dest is not empty" >&2
    exit 1
fi
choose | while IFS= read -r f; do
    [ -r "$f" ] || continue
    mkdir -p "$dest$(dirname "$f")"
    cp -p -- "$f" "$dest$f"
done
echo "$(find "$dest" -type f | wc -l) files, $(du -sb "$dest" | cut -f1) bytes in $dest"
