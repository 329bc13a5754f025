#!/bin/sh
# Peak memory of the commands that rewrite an existing archive, on a tree of many empty
# files: `u -xr` with nothing changed and with some files touched and added, `d` with a
# wildcard, and `a -xr` onto the archive of the same tree; each with all cores and with
# -jt1, against `a -xr` into a new archive. Prints one Markdown table (peak RSS by
# /usr/bin/time, wall seconds). Takes minutes: making the tree alone does.
#
#   bench/unlha/update_memory_bench.sh [BUILD_DIR]      (default: build)
#   DIRS=1000 FILES=1000   the tree: DIRS directories of FILES empty files each
#   CHANGED=1000           files touched, and as many added, for the second update
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
unlha=$build/bin/unlha
[ -x "$unlha" ] || { echo "no $unlha: build the unlha target first" >&2; exit 1; }
dirs=${DIRS:-1000}
files=${FILES:-1000}
changed=${CHANGED:-1000}
work=$(mktemp -d "${TMPDIR:-/tmp}/unlha-umem.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export XDG_CONFIG_HOME="$work/config"

tree=$work/tree
mkdir "$tree"
(cd "$tree" && for d in $(seq -w 1 "$dirs"); do
    mkdir "d$d" && (cd "d$d" && seq -f 'f%06g' 1 "$files" | xargs touch -d @1000000000)
done)
# Directories get the same old time: an update then finds them unchanged too.
find "$tree" -type d -exec touch -d @1000000000 {} +

# run LABEL ARCHIVE ARGS...: one row, the command run in the tree on ARCHIVE.
run() {
    label=$1
    shift
    if ! (cd "$tree" && /usr/bin/time -f '%M %e' -o "$work/time" "$unlha" "$@") >"$work/out" 2>&1; then
        echo "| $label | failed: $(head -c 200 "$work/out" | tr '\n' ' ') | |"
        return
    fi
    set -- $(cat "$work/time")
    printf '| %s | %.1f MiB | %.2f s | %s |\n' "$label" "$(awk -v k="$1" 'BEGIN { print k / 1024 }')" "$2" \
        "$(tail -n 1 "$work/out" | tr -d '\r' | sed 's/^.*: //')"
}

echo "$dirs directories of $files empty files, $(nproc) cores"
echo
echo '| run | peak RSS | time | result |'
echo '|---|---|---|---|'
for jt in "" " -jt1"; do
    rm -f "$work/new.lzh"
    run "a -xr$jt, new archive" a -xr $jt "$work/new.lzh" '*.*'
done
cp "$work/new.lzh" "$work/base.lzh"

for jt in "" " -jt1"; do
    cp "$work/base.lzh" "$work/u.lzh"
    run "u -xr$jt, nothing changed" u -xr $jt "$work/u.lzh" '*.*'
done
for jt in "" " -jt1"; do
    cp "$work/base.lzh" "$work/a.lzh"
    run "a -xr$jt onto the archive of the same tree" a -xr $jt "$work/a.lzh" '*.*'
done
# Two patterns: every name is checked against those selected before.
cp "$work/base.lzh" "$work/u.lzh"
run "u -xr, the tree named twice" u -xr "$work/u.lzh" '*.*' '*.*'
# Every tenth file's last digit is 5: a tenth of the entries go, the rest in short runs.
for jt in "" " -jt1"; do
    cp "$work/base.lzh" "$work/d.lzh"
    run "d$jt '*5' (a tenth of the entries)" d $jt "$work/d.lzh" '*5'
done

# Files touched in the first directories, and as many new ones in a directory of their own.
(cd "$tree" && find . -type f | sort | head -n "$changed" | xargs touch -d @1100000000)
mkdir "$tree/new" && (cd "$tree/new" && seq -f 'n%06g' 1 "$changed" | xargs touch)
for jt in "" " -jt1"; do
    cp "$work/base.lzh" "$work/u.lzh"
    run "u -xr$jt, $changed touched and $changed added" u -xr $jt "$work/u.lzh" '*.*'
done
