#!/usr/bin/env bash
# Takes a screenshot of the station on a virtual screen of the given size, with the demo
# day: scripts/screenshot.sh 1920x1080 out.png (needs a build; see scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-1920x1080}
out=$(realpath -m "${2:-station-$size.png}")
folder=$(mktemp -d)
finish() {
    pkill -f "^$folder/" 2> /dev/null || true
    sleep 0.5
    kill "${xvfb_pid:-}" 2> /dev/null || true
    rm -rf "$folder" 2> /dev/null || true
}
trap finish EXIT
scripts/make-demo.sh "$folder" > /dev/null
if [ -n "${RUDODO_SHOT_WITHOUT_KEYPAD:-}" ]; then # the display alone
    iconv -f CP932 -t UTF-8 "$folder/rudodo.ini" | sed 's/^K_ANNAI=1/K_ANNAI=0/; s/^TOUCH IMAGE=3/TOUCH IMAGE=0/' |
        iconv -f UTF-8 -t CP932 > "$folder/ini"
    mv "$folder/ini" "$folder/rudodo.ini"
fi
screen=90
while [ -e "/tmp/.X11-unix/X$screen" ]; do screen=$((screen + 1)); done
Xvfb ":$screen" -noreset -screen 0 "${size}x24" -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$screen" ] && break; sleep 0.1; done
mkdir -p "${XDG_RUNTIME_DIR:=/tmp/rudodo-runtime-$(id -u)}" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
DISPLAY=":$screen" QT_QPA_PLATFORM=xcb "$folder/callboard" > /dev/null 2>&1 &
sleep "${RUDODO_SHOT_DELAY:-4.2}"
import -display ":$screen" -window root "$out"
echo "$out"
