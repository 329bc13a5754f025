#!/bin/sh
# Engine benchmarks, run by hand after a build:
#   bench/engine/run_bench.sh BUILD_DIR [DIRECTORIES]
# 1. DIRECTORIES (default 1000) small directories archived by velmora-batch (from a list
#    file) and by engine_direct_bench (the same commands straight to UNLHA.DLL in one
#    loop, each after a chdir into its source directory and with a progress callback
#    registered, since the tool must do both); whole processes timed, best of five
#    rounds each (the order alternating).
# 2. engine_log_bench: a run that logs 100,000 lines, resident memory every 10,000 lines.
set -eu
B=$(cd "$1" && pwd)
N=${2:-1000}
# On a tmpfs when there is one, so that disk flushes do not drown the figures.
if [ -d /dev/shm ]; then W=$(mktemp -d -p /dev/shm); else W=$(mktemp -d); fi
trap 'rm -rf "$W"' EXIT
export XDG_CONFIG_HOME="$W/config"
mkdir -p "$XDG_CONFIG_HOME/velmora" "$W/src" "$W/out1" "$W/out2" "$W/tmp"
printf '[Drives]\r\nW=%s\r\n' "$W" > "$XDG_CONFIG_HOME/velmora/DRIVES.INI"
printf '[Velmora Win16]\r\nTMP_DIR=W:\\tmp\r\n' > "$XDG_CONFIG_HOME/velmora/KORBEL.INI"

printf 'W:\\out1\r\n' > "$W/job.vlm"
: > "$W/direct.args"
i=0
while [ $i -lt "$N" ]; do
  d=$(printf 'D%04d' $i)
  mkdir -p "$W/src/$d/sub"
  seq $i $((i + 400)) > "$W/src/$d/numbers.txt"
  printf 'directory %s\n' "$d" > "$W/src/$d/readme.txt"
  seq 1 3 900 | tr '\n' ' ' > "$W/src/$d/sub/row.txt"
  head -c 2048 /usr/share/common-licenses/GPL-3 > "$W/src/$d/sub/license.txt"
  printf 'W:\\src\\%s\r\n' "$d" >> "$W/job.vlm"
  printf '%s ' "$W/src/$d=W:\\src\\$d" >> "$W/direct.args"
  i=$((i + 1))
done

# Wall seconds and CPU seconds (user + system, all threads and children) of one command.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$W/time.txt" "$@" > /dev/null
  wall=$(cut -d' ' -f1 "$W/time.txt")
  cpu=$(awk '{ print $2 + $3 }' "$W/time.txt")
}
min() { echo "if ($1 < $2) $1 else $2" | bc; }
bw=999999; bc_=999999; dw=999999; dc=999999
run_batch() { timed "$B/bin/velmora-batch" "$W/job.vlm"; bw=$(min "$wall" "$bw"); bc_=$(min "$cpu" "$bc_"); echo "  velmora-batch  wall ${wall}s cpu ${cpu}s"; }
# shellcheck disable=SC2046
run_direct() { timed "$B/bench/engine/engine_direct_bench" "$B/system/UNLHA.DLL" 'W:\out2' 'W:\tmp' $(cat "$W/direct.args"); dw=$(min "$wall" "$dw"); dc=$(min "$cpu" "$dc"); echo "  direct loop    wall ${wall}s cpu ${cpu}s"; }
for round in 1 2 3 4 5; do
  rm -f "$W"/out1/* "$W"/out2/*
  echo "round $round"
  if [ $((round % 2)) -eq 1 ]; then run_batch; run_direct; else run_direct; run_batch; fi
done
echo "best of 5 over $N directories:"
echo "  wall: velmora-batch ${bw}s, direct ${dw}s, ratio $(echo "scale=3; $bw / $dw" | bc)"
echo "  cpu:  velmora-batch ${bc_}s, direct ${dc}s, ratio $(echo "scale=3; $bc_ / $dc" | bc)"

echo "--- a run logging 100,000 lines"
/usr/bin/time -f 'peak resident %M KiB, %e s' "$B/bench/engine/engine_log_bench"
