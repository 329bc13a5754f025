#!/bin/sh
# Takes the README's screenshots (docs/*.png) as a user's desktop shows the windows: on
# Xvfb under the openbox window manager, frames included, Qt's own dialogs in Japanese.
# A demo tree holds a few source directories; two of them are in the job list.
#   bench/ui/screenshot.sh [build dir]      (needs Xvfb and openbox: make deps)
set -e
build=${1:-build}
root=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
cmake --build "$build" --target screenshots velmora_help_file
tree=/tmp/velmora-demo  # a fixed place: the drive lists show it
rm -rf "$tree"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/config/velmora" "$tree/data/ARC" "$tree/data/SRC/Documents" "$tree/data/SRC/Photos" \
         "$tree/data/SRC/Projects" "$tree/data/SRC/音楽" "$tree/data/SRC/写真2024"
printf '[Drives]\r\nD=%s\r\n' "$tree/data" > "$tree/config/velmora/DRIVES.INI"
printf '[Velmora Win16]\r\nIN_DIR=D:\\SRC\r\nOUT_DIR=D:\\ARC\r\nMain_Left=150\r\nMain_Top=150\r\nMain_Width=7800\r\nMain_Height=6300\r\n' \
       > "$tree/config/velmora/KORBEL.INI"
mkdir -p "$root/docs"
cd "$tree/data"
XDG_CONFIG_HOME="$tree/config" "$root/tests/ui/support/run_under_openbox.sh" \
    "$build/bench/ui/screenshots" "$root/docs" 'D:\SRC\Documents' 'D:\SRC\音楽'
