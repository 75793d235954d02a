"""Measures the ticket kiosk on a fresh installation folder (see bench/run.sh).

usage: kiosk.py INSTALLATION_FOLDER [--presses N] [--idle SECONDS]
On a virtual X screen (Xvfb), keys typed as a hardware button types them (xdotool):
(8) key press -> record appended to the day list, (9) key press -> print job handed to CUPS
(the tests' PDF printer), (10) idle CPU and resident memory of the kiosk. A press is timed
from the moment xdotool is started, so its own start counts against the kiosk.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from measure import cpu_seconds, percentile, resident_mb, stop

TODAY = time.strftime("%y%m%d")
QUEUE = "RUDODO_TEST_PDF"


def lay_out(installation, folder, output):
    shutil.copytree(installation, folder, dirs_exist_ok=True)
    os.makedirs(os.path.join(folder, "temp"), exist_ok=True)
    with open(os.path.join(folder, "rudodo.ini"), "wb") as f:
        f.write(("[USER INFOMATION]\nTODAY=%s\n[RUDODO1 INFOMATION]\nFIRST NO=1\nFIRST CLEA=1\nBAR CODE=1\n"
                 "USER NAME=ベンチ\nMSSG 1=お待ちください\n[TICKETER]\nMODE=kiosk\nOUTPUT=%s\nPRINTER=%s\nPAPER=80\n"
                 % (TODAY, output, QUEUE)).replace("\n", "\r\n").encode("cp932"))
    with open(os.path.join(folder, "temp", TODAY + ".tmp"), "wb") as f:
        for n in range(1, 300):
            f.write(("%03d\t09:%02d:%02d\t\t\t\t\t\t\t\t\t\r\n" % (n + 300, n // 60 % 60, n % 60)).encode())
    return os.path.join(folder, "temp", TODAY + ".tmp")


def cups_jobs():
    listed = subprocess.run(["lpstat", "-W", "all", "-o", QUEUE], capture_output=True, text=True).stdout
    return len(listed.splitlines())


def start_kiosk(folder, env):
    kiosk = subprocess.Popen([os.path.join(folder, "ticketer")], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--name", "^発券機$"], env=env, capture_output=True, text=True)
        if found.stdout.strip():
            break
        time.sleep(0.1)
    time.sleep(2)  # first refreshes
    window = found.stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env)
    return kiosk


def press_latencies(folder, env, presses, done):
    """Milliseconds from each key press to `done()` turning true."""
    kiosk = start_kiosk(folder, env)
    latencies = []
    try:
        for _ in range(presses):
            time.sleep(1.1)  # a second press within a second is the same tap
            before = done(None)
            start = time.monotonic()
            subprocess.run(["xdotool", "key", "Return"], env=env)
            while not done(before) and time.monotonic() - start < 10:
                time.sleep(0.001)
            latencies.append((time.monotonic() - start) * 1000)
    finally:
        stop(kiosk)
    return latencies


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("installation")
    parser.add_argument("--presses", type=int, default=40)
    parser.add_argument("--idle", type=int, default=120)
    args = parser.parse_args()
    work = tempfile.mkdtemp()
    display = ":%d" % (170 + os.getpid() % 50)
    xvfb = subprocess.Popen(["Xvfb", display, "-noreset", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display)
    rows = []
    try:
        folder = os.path.join(work, "append")
        day_list = lay_out(args.installation, folder, "none")
        size = lambda before: os.path.getsize(day_list) if before is None else os.path.getsize(day_list) > before
        appended = press_latencies(folder, env, args.presses, size)
        rows.append(("(8) key press -> record appended, p50 / p95 ms",
                     "%.0f / %.0f" % (percentile(appended, 0.5), percentile(appended, 0.95)), "p95 <= 50"))

        folder = os.path.join(work, "cups")
        lay_out(args.installation, folder, "cups")
        jobs = lambda before: cups_jobs() if before is None else cups_jobs() > before
        handed = press_latencies(folder, env, max(10, args.presses // 2), jobs)
        rows.append(("(9) key press -> job handed to CUPS, p50 / p95 ms",
                     "%.0f / %.0f" % (percentile(handed, 0.5), percentile(handed, 0.95)), "p95 <= 300"))

        folder = os.path.join(work, "idle")
        lay_out(args.installation, folder, "none")
        kiosk = start_kiosk(folder, env)
        try:
            begin = cpu_seconds(kiosk.pid)
            time.sleep(args.idle)
            idle = (cpu_seconds(kiosk.pid) - begin) * 3600 / args.idle
            rows.append(("(10) idle kiosk CPU-s/h", "%.1f" % idle, "<= 5"))
            rows.append(("(10) idle kiosk resident MB", "%.0f" % resident_mb(kiosk.pid), "<= 60"))
        finally:
            stop(kiosk)
    finally:
        xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)
    width = max(len(row[0]) for row in rows)
    print("%-*s  %12s  %10s" % (width, "measure", "measured", "target"))
    for row in rows:
        print("%-*s  %12s  %10s" % (width, row[0], row[1], row[2]))


if __name__ == "__main__":
    sys.exit(main())
