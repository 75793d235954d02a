#!/usr/bin/env bash
# Takes screenshots of the three pages of the settings dialog ("callboard -INIT") on a
# virtual 1920×1080 desktop with a window manager, over the demo installation:
# scripts/settings-screenshot.sh screen-page.png web-page.png ticket-page.png (needs a build).
set -euo pipefail
cd "$(dirname "$0")/.."
first=$(realpath -m "${1:-settings-screen.png}")
second=$(realpath -m "${2:-settings-web.png}")
third=$(realpath -m "${3:-settings-ticket.png}")
folder=$(mktemp -d)
finish() {
    pkill -f "^$folder/" 2> /dev/null || true
    sleep 0.5
    kill "${openbox_pid:-}" "${xvfb_pid:-}" 2> /dev/null || true
    rm -rf "$folder" 2> /dev/null || true
}
trap finish EXIT
scripts/make-demo.sh "$folder" > /dev/null
screen=90
while [ -e "/tmp/.X11-unix/X$screen" ]; do screen=$((screen + 1)); done
Xvfb ":$screen" -noreset -screen 0 1920x1080x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$screen" ] && break; sleep 0.1; done
export DISPLAY=":$screen"
openbox > /dev/null 2>&1 &
openbox_pid=$!
sleep 1
mkdir -p "${XDG_RUNTIME_DIR:=/tmp/rudodo-runtime-$(id -u)}" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
QT_QPA_PLATFORM=xcb "$folder/callboard" -INIT > /dev/null 2>&1 &
window=
for _ in $(seq 100); do
    window=$(xdotool search --name "発券情報の設定" 2> /dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the settings dialog did not open" >&2; exit 1; }
sleep 1.5
xdotool key Return # the first-use notice of the demo installation
sleep 0.8
import -display "$DISPLAY" -window root "$first"
# The second page button sits right of the first, at the dialog's top left.
xdotool mousemove --window "$window" 230 25 click 1
sleep 0.8
import -display "$DISPLAY" -window root "$second"
# The third one right of the second.
xdotool mousemove --window "$window" 380 25 click 1
sleep 0.8
import -display "$DISPLAY" -window root "$third"
echo "$first $second $third"
