#!/usr/bin/env bash
# Takes a screenshot of the ticket kiosk, full screen under a window manager, with the demo
# day: scripts/kiosk-screenshot.sh 1920x1080 out.png [issued]. With "issued" a customer has
# just pressed the button (Enter, as a hardware button types it). Needs a build.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-1920x1080}
out=$(realpath -m "${2:-kiosk-$size.png}")
folder=$(mktemp -d)
finish() {
    pkill -f "^$folder/" 2> /dev/null || true
    kill "${openbox_pid:-}" 2> /dev/null || true
    sleep 0.5
    kill "${xvfb_pid:-}" 2> /dev/null || true
    rm -rf "$folder" 2> /dev/null || true
}
trap finish EXIT
scripts/make-demo.sh "$folder" > /dev/null
iconv -f CP932 -t UTF-8 "$folder/rudodo.ini" | sed 's/^MODE=window/MODE=kiosk/' | iconv -f UTF-8 -t CP932 > "$folder/ini"
mv "$folder/ini" "$folder/rudodo.ini"
screen=90
while [ -e "/tmp/.X11-unix/X$screen" ]; do screen=$((screen + 1)); done
Xvfb ":$screen" -noreset -screen 0 "${size}x24" -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$screen" ] && break; sleep 0.1; done
export DISPLAY=":$screen"
openbox --sm-disable > /dev/null 2>&1 &
openbox_pid=$!
mkdir -p "${XDG_RUNTIME_DIR:=/tmp/rudodo-runtime-$(id -u)}" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
QT_QPA_PLATFORM=xcb "$folder/ticketer" > /dev/null 2>&1 &
for _ in $(seq 100); do xdotool search --name '^発券機$' > /dev/null 2>&1 && break; sleep 0.1; done
sleep 1
if [ "${3:-}" = issued ]; then
    xdotool key Return
    sleep 0.5
fi
import -display "$DISPLAY" -window root "$out"
echo "$out"
