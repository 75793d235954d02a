#!/usr/bin/env bash
# Sets everything up and runs the station on a demo installation folder.
# Without a display it runs on a virtual screen (Xvfb) and saves a screenshot; without a
# sound card the voice goes into a WAV file. Only the programs are built (not the tests).
# RUDODO_DEMO_SECONDS=N ends the demo after N seconds (default: run until Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh > /dev/null
echo "Building the programs (log: build-demo/build.log) ..."
mkdir -p build-demo
if ! { cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DRUDODO_BUILD_TESTS=OFF &&
    cmake --build build-demo --parallel "$(nproc)"; } > build-demo/build.log 2>&1; then
    tail -20 build-demo/build.log
    exit 1
fi
RUDODO_BUILD=build-demo scripts/make-demo.sh demo
demo=$(pwd)/demo

# Ends the station, what it started, then the virtual screen they run on. A signal ends
# each program with its normal end work and without a question.
cleanup() {
    if [ -n "${station_pid:-}" ]; then
        kill "$station_pid" 2> /dev/null || true
        wait "$station_pid" 2> /dev/null || true
    fi
    pkill -f "^$demo/" 2> /dev/null || true
    for _ in $(seq 50); do pgrep -f "^$demo/" > /dev/null || break; sleep 0.1; done
    pkill -KILL -f "^$demo/" 2> /dev/null || true
    if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    screen=99
    while [ -e "/tmp/.X11-unix/X$screen" ]; do screen=$((screen + 1)); done
    Xvfb ":$screen" -noreset -screen 0 1920x1080x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$screen" ] && break; sleep 0.1; done
    export DISPLAY=":$screen" QT_QPA_PLATFORM=xcb
    headless=1
fi

mkdir -p "${XDG_RUNTIME_DIR:=/tmp/rudodo-runtime-$(id -u)}" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR

# No sound card: the chime and the voice are written into a WAV file instead.
if ! aplay -l 2> /dev/null | grep -q '^card'; then
    export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$(pwd)/testsupport/asound-capture.conf"
    export ALSA_CAPTURE_FILE="$demo/sound.wav"
    echo "No sound card here: the chime and the voice go into $demo/sound.wav"
fi
"$demo/callboard" > "$demo/station.log" 2>&1 &
station_pid=$!
echo "The station runs in $demo"

if [ -n "${headless:-}" ]; then
    sleep 5
    import -display "$DISPLAY" -window root "$demo/screenshot.png"
    echo "No display here: the station runs on the virtual screen $DISPLAY."
    echo "Screenshot saved as $demo/screenshot.png"
fi

# One call, as the keypad would hand it over: ticket 012 to the display and the voice.
sleep 2
printf 'A0012736565B\r\n' >> "$demo/hkcode.tmp"
echo "Ticket 012 is called."

if [ -n "${RUDODO_DEMO_SECONDS:-}" ]; then
    sleep "$RUDODO_DEMO_SECONDS"
else
    echo "Press Ctrl+C to end the demo."
    wait "$station_pid" || true
fi
