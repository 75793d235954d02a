#!/usr/bin/env bash
# Builds a release of the programs, lays out a fresh installation and measures the station:
# bench/run.sh [--calls N] [--idle SECONDS]. Not a test: it prints a table.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh > /dev/null
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DRUDODO_BUILD_TESTS=OFF -DRUDODO_BUILD_BENCH=ON > /dev/null
cmake --build build-bench --parallel "$(nproc)" > build-bench.log 2>&1 || { tail -20 build-bench.log; exit 1; }
installation=$(mktemp -d)
trap 'rm -rf "$installation"' EXIT
cmake --install build-bench --prefix "$installation" > /dev/null
mkdir -p "${XDG_RUNTIME_DIR:=/tmp/rudodo-runtime-$(id -u)}" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR TZ=${TZ:-Asia/Tokyo}
# Sound goes nowhere: the bench measures the station, not the sound card.
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$(pwd)/testsupport/asound-capture.conf"
export ALSA_CAPTURE_FILE="$installation/sound.wav"
/usr/bin/python3 bench/measure.py "$installation" "$@"
echo
echo "(4) the display's work on the day list (release build):"
build-bench/bench/list_costs
echo
echo "(7) one key read and written in a settings file (release build):"
build-bench/bench/settings_costs
echo
echo "(8) to (10) the ticket kiosk on a virtual screen (release build):"
scripts/cups-test-printer.sh start /tmp/rudodo-bench-pdf > /dev/null
/usr/bin/python3 bench/kiosk.py "$installation" ${RUDODO_BENCH_KIOSK:-}
echo
echo "(11) to (13) the approach notices, with the tests' mail servers (release build):"
build-bench/bench/approach_times "$installation" ${RUDODO_BENCH_APPROACH:-}
echo
echo "measured on: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(free -g | awk '/Mem:/ {print $2}') GB"
