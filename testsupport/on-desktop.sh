#!/usr/bin/env bash
# Runs a test program on a virtual screen of its own (Xvfb) with a window manager
# (openbox), its windows real X11 windows: testsupport/on-desktop.sh PROGRAM [ARGUMENTS].
set -euo pipefail
for tool in Xvfb openbox xprop; do
    command -v "$tool" > /dev/null || { echo "$tool is missing: run through scripts/test.sh" >&2; exit 1; }
done
number=$(mktemp)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2> /dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2> /dev/null
    rm -f "$number"
}
trap cleanup EXIT
# Xvfb picks a free display and writes its number; it must not reset when a client leaves.
Xvfb -displayfd 5 -noreset -screen 0 1920x1080x24 -nolisten tcp 5> "$number" 2> /dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$number")" QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xprop -root > /dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break; sleep 0.1; done
"$@"
