"""Measures a station on a fresh installation folder (see bench/run.sh).

usage: measure.py INSTALLATION_FOLDER [--calls N] [--idle SECONDS]
Prints one table: call code → list stored → talk request, handheld command → answer,
idle CPU and resident memory, offscreen and on a virtual X screen (Xvfb, with its share).
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TODAY = time.strftime("%y%m%d")


def sjis(text):
    return text.replace("\n", "\r\n").encode("cp932")


def lay_out(installation, folder):
    shutil.copytree(installation, folder, dirs_exist_ok=True)
    # Without voicer the talk requests stay where the bench can see them.
    os.remove(os.path.join(folder, "voicer"))
    os.makedirs(os.path.join(folder, "temp"), exist_ok=True)
    with open(os.path.join(folder, "rudodo.ini"), "wb") as f:
        f.write(sjis("[USER INFOMATION]\nTODAY=%s\nK_ANNAI=0\n[RUDODO1 INFOMATION]\nFIRST NO=1\n"
                     "USER NAME=ベンチ\n[DISPLAY INFOMATION]\nTALK SELECT=1\nTOUCH IMAGE=0\nMACHI=1\n"
                     "MSSG 1=※このメッセージをダブルクリックすると、この画面を終了できます。\n"
                     "MSSG 2=※表示中の番号の方は、会計窓口へお越し下さい。\n"
                     "MSSG 3=番号をお呼びするまで、しばらくお待ち下さい。\n" % TODAY))
    with open(os.path.join(folder, "temp", TODAY + ".tmp"), "wb") as f:
        for n in range(1, 300):
            f.write(sjis("%03d\t09:%02d:%02d\t\t\t\t\t\t\t\t\t\n" % (n, n // 60 % 60, n % 60)))


def start_station(folder, env):
    station = subprocess.Popen([os.path.join(folder, "callboard")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(7)  # start-up, first ticks
    return station


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def call_latency(folder, calls):
    """Appends one call code at a random moment; times list stored and talk request written."""
    listed, talked = [], []
    list_path = os.path.join(folder, "temp", TODAY + ".tmp")
    for call in range(calls):
        time.sleep(random.uniform(0.3, 2.3))
        number = "%03d" % (call + 1)
        talk = os.path.join(folder, number + ".talk")
        before = os.stat(list_path).st_mtime_ns
        start = time.monotonic()
        with open(os.path.join(folder, "hkcode.tmp"), "ab") as f:
            f.write(("A0%s736565B\r\n" % number).encode())
        stored = spoken = None
        while time.monotonic() - start < 10 and (stored is None or spoken is None):
            now = time.monotonic()
            if stored is None and os.stat(list_path).st_mtime_ns != before:
                stored = now - start
            if spoken is None and os.path.exists(talk):
                spoken = now - start
            time.sleep(0.001)
        listed.append(stored if stored is not None else 10)
        talked.append(spoken if spoken is not None else 10)
    return listed, talked


def handheld_latency(folder, commands):
    answered = []
    for command in range(commands):
        time.sleep(random.uniform(0.1, 0.7))
        base = "0100%03d09%02d%02dbencs" % (command + 101, (command + 101) // 60 % 60, (command + 101) % 60)
        start = time.monotonic()
        open(os.path.join(folder, "pda", base + ".snd"), "wb").close()
        while time.monotonic() - start < 10:
            if os.path.exists(os.path.join(folder, "pda", base + ".ack")) or \
                    os.path.exists(os.path.join(folder, "pda", base + ".nak")):
                break
            time.sleep(0.001)
        answered.append(time.monotonic() - start)
    return answered


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def idle_cost(folder, env, seconds, x_server_pid=None):
    station = start_station(folder, env)
    try:
        begin = cpu_seconds(station.pid)
        x_begin = cpu_seconds(x_server_pid) if x_server_pid else 0
        time.sleep(seconds)
        used = (cpu_seconds(station.pid) - begin) * 3600 / seconds
        x_used = (cpu_seconds(x_server_pid) - x_begin) * 3600 / seconds if x_server_pid else 0
        return used, x_used, resident_mb(station.pid)
    finally:
        station.terminate()
        station.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("installation")
    parser.add_argument("--calls", type=int, default=40)
    parser.add_argument("--idle", type=int, default=60)
    args = parser.parse_args()
    random.seed(20261212)
    work = tempfile.mkdtemp(prefix="rudodo-bench-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    rows = []
    try:
        folder = os.path.join(work, "station")
        lay_out(args.installation, folder)
        station = start_station(folder, env)
        try:
            listed, talked = call_latency(folder, args.calls)
            answered = handheld_latency(folder, 20)
        finally:
            station.terminate()
            station.wait(10)
        ms = lambda values, share: "%.0f ms" % (percentile(values, share) * 1000)
        rows.append(("(1) call code → list stored", ms(listed, 0.5), ms(listed, 0.95)))
        rows.append(("(1) call code → talk request", ms(talked, 0.5), ms(talked, 0.95)))
        rows.append(("(2) .snd → answer", ms(answered, 0.5), ms(answered, 0.95)))

        offscreen = os.path.join(work, "offscreen")
        lay_out(args.installation, offscreen)
        used, _, rss = idle_cost(offscreen, env, args.idle)
        rows.append(("(5) idle offscreen: CPU-s/h, resident", "%.1f" % used, "%.0f MB" % rss))

        xvfb = subprocess.Popen(["Xvfb", ":77", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        try:
            on_x = os.path.join(work, "x")
            lay_out(args.installation, on_x)
            used, x_used, rss = idle_cost(on_x, dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=":77"), args.idle,
                                          xvfb.pid)
            rows.append(("(5) idle on Xvfb: CPU-s/h (+ Xvfb), resident", "%.1f (+%.1f)" % (used, x_used),
                         "%.0f MB" % rss))
        finally:
            xvfb.terminate()
            xvfb.wait(10)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    width = max(len(row[0]) for row in rows)
    print("%-*s  %14s  %14s" % (width, "measure", "median / value", "p95 / memory"))
    for row in rows:
        print("%-*s  %14s  %14s" % (width, row[0], row[1], row[2]))


if __name__ == "__main__":
    sys.exit(main())
