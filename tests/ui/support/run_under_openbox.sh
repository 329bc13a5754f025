#!/bin/sh
# Runs a test program on a display of its own (Xvfb) under the openbox window manager, a
# reparenting one as on a user's desktop. Exits 77 (skipped) when either cannot start.
#   run_under_openbox.sh PROGRAM [ARGS...]
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb or openbox not installed"; exit 77; }
dir=$(mktemp -d)
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
wait_for() {  # file, tenths of a second
    i=0
    while [ ! -s "$1" ]; do
        i=$((i + 1)); [ $i -gt "$2" ] && return 1
        sleep 0.1
    done
}
wait_for "$dir/display" 100 || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 77; }
export DISPLAY=":$(cat "$dir/display")"
openbox --startup "sh -c 'echo up > $dir/wm'" >"$dir/openbox.log" 2>&1 &
wm=$!
wait_for "$dir/wm" 100 || { echo "openbox did not start"; cat "$dir/openbox.log"; exit 77; }
QT_QPA_PLATFORM=xcb VELMORA_TEST_WM=1 "$@"
