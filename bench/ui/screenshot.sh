#!/bin/sh
# Takes docs/main-window.png: the main window under Xvfb with Japanese captions, a
# source tree with a few directories and two of them in the job list.
#   bench/ui/screenshot.sh [build dir]      (needs xvfb-run and ImageMagick's import)
set -e
build=${1:-build}
root=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
tree=/tmp/velmora-demo
rm -rf "$tree"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/config/velmora" "$tree/data/ARC" "$tree/data/SRC/Documents" "$tree/data/SRC/Photos" \
         "$tree/data/SRC/Projects" "$tree/data/SRC/音楽" "$tree/data/SRC/写真2024"
printf '[Drives]\r\nD=%s\r\n' "$tree/data" > "$tree/config/velmora/DRIVES.INI"
printf '[Velmora Win16]\r\nIN_DIR=D:\\SRC\r\nOUT_DIR=D:\\ARC\r\nMain_Left=150\r\nMain_Top=150\r\nMain_Width=7800\r\nMain_Height=6300\r\n' \
       > "$tree/config/velmora/KORBEL.INI"
cat > "$tree/shoot.sh" <<INNER
#!/bin/sh
export XDG_CONFIG_HOME="$tree/config" QT_QPA_PLATFORM=xcb
"$build/bin/velmora" 'D:\\SRC\\Documents' 'D:\\SRC\\音楽' &
pid=\$!
sleep 3
import -window 'Velmora for Win16' "$root/docs/main-window.png"
kill \$pid
wait \$pid || true
INNER
chmod +x "$tree/shoot.sh"
mkdir -p "$root/docs"
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" "$tree/shoot.sh"
echo "wrote $root/docs/main-window.png"
