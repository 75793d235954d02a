#!/usr/bin/env bash
# Soak of the ticket machine's appends (not run in CI). A simulated ticket machine
# appends one ticket every 150 ms to the day list without any lock, as the real one does,
# while call codes arrive every 2 s and the station's code work (station_worker, the list
# timer's work without windows) rewrites the list. At the end it counts the tickets the
# machine appended that are missing from the list.
#   scripts/soak-appends.sh [seconds]   (default 600; needs a build: scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
worker=build/callboard/tests/station_worker
[ -x "$worker" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
folder=$(mktemp -d)
trap 'kill "$station" 2>/dev/null || true; rm -rf "$folder"' EXIT
mkdir -p "$folder/temp"
printf '[USER INFOMATION]\r\nTODAY=261212\r\nMLOCK=0\r\n[DISPLAY INFOMATION]\r\nTALK SELECT=0\r\n' >"$folder/rudodo.ini"
: >"$folder/temp/261212.tmp"
"$worker" "$folder" &
station=$!
python3 - "$folder" "$seconds" <<'PY'
import fcntl, os, sys, time
folder, seconds = sys.argv[1], float(sys.argv[2])
day_list = os.path.join(folder, "temp", "261212.tmp")
hand_over = os.path.join(folder, "hkcode.tmp")
issued = 0
start = time.monotonic()
next_code = start + 2.0
while time.monotonic() - start < seconds:
    issued += 1
    number = (issued - 1) % 999 + 1
    now = time.strftime("%H:%M:%S")
    # The ticket code field carries the ticket's serial, so that every ticket is countable.
    line = f"{number:03d}\t{now}\t\t\t\t\t\t\t{issued:06d}\t\t\r\n".encode("cp932")
    with open(day_list, "ab") as f:
        f.write(line)
    if time.monotonic() >= next_code:
        next_code += 2.0
        code = f"A0{number:03d}736565B\r\n".encode()
        with open(hand_over, "ab") as f:
            fcntl.flock(f, fcntl.LOCK_EX)
            f.write(code)
    time.sleep(0.15)
time.sleep(3)  # the last codes
serials = set()
with open(day_list, "rb") as f:
    for line in f.read().split(b"\n"):
        fields = line.split(b"\t")
        if len(fields) >= 10 and fields[8]:
            serials.add(int(fields[8]))
lost = issued - len(serials & set(range(1, issued + 1)))
print(f"tickets appended: {issued}, lost: {lost} ({100.0 * lost / issued:.2f} %), in {seconds:.0f} s")
sys.exit(1 if lost else 0)
PY
