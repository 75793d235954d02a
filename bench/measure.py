"""Measures a station on a fresh installation folder (see bench/run.sh).

usage: measure.py INSTALLATION_FOLDER [--calls N] [--idle SECONDS]
Runs everything twice, with the timers alone (RUDODO_REACT=0: the Windows programs' own
timing, a look every two seconds) and reacting to file changes, and prints one table side by side:
(1) call code → list stored → talk request, (2) handheld command → answer, (3) ticket
appended by a ticket machine → display refreshed, (5) idle CPU and resident memory of
callboard and callpad, offscreen and on a virtual X screen (Xvfb, with its share),
(6) stalls of the station's event loop (ticks more than a frame late) per minute while calls
come in, offscreen and on Xvfb.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

TODAY = time.strftime("%y%m%d")


def sjis(text):
    return text.replace("\n", "\r\n").encode("cp932")


def lay_out(installation, folder, keypad=False):
    shutil.copytree(installation, folder, dirs_exist_ok=True)
    # Without voicer the talk requests stay where the bench can see them.
    os.remove(os.path.join(folder, "voicer"))
    os.makedirs(os.path.join(folder, "temp"), exist_ok=True)
    with open(os.path.join(folder, "rudodo.ini"), "wb") as f:
        f.write(sjis("[USER INFOMATION]\nTODAY=%s\nK_ANNAI=%d\n[RUDODO1 INFOMATION]\nFIRST NO=1\n"
                     "USER NAME=ベンチ\n[DISPLAY INFOMATION]\nTALK SELECT=1\nTOUCH IMAGE=0\nMACHI=1\n"
                     "MSSG 1=※このメッセージをダブルクリックすると、この画面を終了できます。\n"
                     "MSSG 2=※表示中の番号の方は、会計窓口へお越し下さい。\n"
                     "MSSG 3=番号をお呼びするまで、しばらくお待ち下さい。\n" % (TODAY, 1 if keypad else 0)))
    with open(os.path.join(folder, "temp", TODAY + ".tmp"), "wb") as f:
        for n in range(1, 300):
            f.write(sjis("%03d\t09:%02d:%02d\t\t\t\t\t\t\t\t\t\n" % (n, n // 60 % 60, n % 60)))


def start_station(folder, env):
    station = subprocess.Popen([os.path.join(folder, "callboard")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(7)  # start-up, first ticks
    return station


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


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


def trace_marks(trace, what):
    """The moments (monotonic clock, seconds) the station noted for `what`."""
    try:
        with open(trace) as f:
            return [float(line.split()[-1]) / 1000 for line in f if line.startswith(what + " ")]
    except FileNotFoundError:
        return []


def ticket_latency(folder, trace, tickets):
    """Appends a record as the ticket machine does; times the display's refresh after it."""
    refreshed = []
    list_path = os.path.join(folder, "temp", TODAY + ".tmp")
    for ticket in range(tickets):
        time.sleep(random.uniform(0.3, 2.3))
        start = time.monotonic()  # CLOCK_MONOTONIC, as the station's marks
        with open(list_path, "ab") as f:
            f.write(sjis("%03d\t10:%02d:%02d\t\t\t\t\t\t\t\t\t\n" % (500 + ticket, ticket // 60, ticket % 60)))
        seen = None
        while time.monotonic() - start < 10 and seen is None:
            later = [mark for mark in trace_marks(trace, "refresh") if mark >= start]
            if later:
                seen = min(later) - start
            time.sleep(0.002)
        refreshed.append(seen if seen is not None else 10)
    return refreshed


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


def keypad_pid(folder):
    found = subprocess.run(["pgrep", "-f", "^" + os.path.join(folder, "callpad")], capture_output=True, text=True)
    return int(found.stdout.split()[0]) if found.stdout.split() else None


def idle_cost(folder, env, seconds, x_server_pid=None):
    """CPU-seconds per hour of callboard, callpad and the X server; resident MB."""
    station = start_station(folder, env)
    try:
        keypad = keypad_pid(folder)
        pids = [station.pid] + ([keypad] if keypad else [])
        begin = {pid: cpu_seconds(pid) for pid in pids}
        x_begin = cpu_seconds(x_server_pid) if x_server_pid else 0
        time.sleep(seconds)
        used = {pid: (cpu_seconds(pid) - begin[pid]) * 3600 / seconds for pid in pids}
        x_used = (cpu_seconds(x_server_pid) - x_begin) * 3600 / seconds if x_server_pid else 0
        return {"station": used[station.pid], "keypad": used.get(keypad, 0), "x": x_used,
                "rss": resident_mb(station.pid), "keypad_rss": resident_mb(keypad) if keypad else 0}
    finally:
        stop(station)


def stalls_while_calling(folder, env, seconds):
    """Stalls a minute of a station that takes a call every two seconds (the stall watch on)."""
    station = start_station(folder, env)
    try:
        start = time.monotonic()
        for call in range(int(seconds / 2)):
            with open(os.path.join(folder, "hkcode.tmp"), "ab") as f:
                f.write(("A0%03d736565B\r\n" % (call + 1)).encode())
            time.sleep(2)
        return len(trace_marks(env["RUDODO_TRACE_FILE"], "stall")) * 60 / (time.monotonic() - start)
    finally:
        stop(station)


def measure(installation, work, react, calls, idle):
    name = "react" if react else "timers"
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", RUDODO_REACT="1" if react else "0")
    results = {}
    folder = os.path.join(work, name)
    lay_out(installation, folder)
    traced = dict(env, RUDODO_TRACE_FILE=os.path.join(folder, "trace.txt"))
    station = start_station(folder, traced)
    try:
        start = time.monotonic()
        results["listed"], results["talked"] = call_latency(folder, calls)
        results["answered"] = handheld_latency(folder, 20)
        results["refreshed"] = ticket_latency(folder, traced["RUDODO_TRACE_FILE"], 20)
        results["stalls offscreen"] = \
            len(trace_marks(traced["RUDODO_TRACE_FILE"], "stall")) * 60 / (time.monotonic() - start)
    finally:
        stop(station)

    # Idle cost without the stall watch, which wakes the station every few milliseconds.
    folder = os.path.join(work, name + "-offscreen")
    lay_out(installation, folder, keypad=True)
    results["offscreen"] = idle_cost(folder, env, idle)

    display = ":%d" % (77 + (1 if react else 0))
    xvfb = subprocess.Popen(["Xvfb", display, "-noreset", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    try:
        folder = os.path.join(work, name + "-x")
        lay_out(installation, folder, keypad=True)
        x_env = dict(env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
        results["xvfb"] = idle_cost(folder, x_env, idle, xvfb.pid)
        folder = os.path.join(work, name + "-x-stalls")
        lay_out(installation, folder, keypad=True)
        results["stalls xvfb"] = stalls_while_calling(
            folder, dict(x_env, RUDODO_TRACE_FILE=os.path.join(folder, "trace.txt")), max(20, idle // 2))
    finally:
        stop(xvfb)
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("installation")
    parser.add_argument("--calls", type=int, default=40)
    parser.add_argument("--idle", type=int, default=60)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="rudodo-bench-")
    try:
        runs = {}
        for react in (False, True):
            random.seed(20261212)
            print("measuring %s …" % ("reacting to file changes" if react else "with the timers only"),
                  file=sys.stderr, flush=True)
            runs[react] = measure(args.installation, work, react, args.calls, args.idle)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    rows = []
    ms = lambda value: "%.0f ms" % (value * 1000)
    for key, label in (("listed", "(1) call code → list stored"), ("talked", "(1) call code → talk request"),
                       ("answered", "(2) .snd → answer"), ("refreshed", "(3) ticket appended → display refreshed")):
        for share, which in ((0.5, "median"), (0.95, "p95")):
            timers, react = percentile(runs[False][key], share), percentile(runs[True][key], share)
            rows.append(("%s, %s" % (label, which), ms(timers), ms(react), "%.3f" % (react / max(timers, 1e-9))))
    for place, label in (("offscreen", "offscreen"), ("xvfb", "on Xvfb")):
        timers, react = runs[False][place], runs[True][place]
        rows.append(("(5) idle %s: callboard CPU-s/h" % label, "%.1f" % timers["station"], "%.1f" % react["station"],
                     ""))
        rows.append(("(5) idle %s: callpad CPU-s/h" % label, "%.1f" % timers["keypad"], "%.1f" % react["keypad"], ""))
        if place == "xvfb":
            rows.append(("(5) idle on Xvfb: X server CPU-s/h", "%.1f" % timers["x"], "%.1f" % react["x"], ""))
            total = lambda run: run["station"] + run["keypad"] + run["x"]
            rows.append(("(5) idle on Xvfb: all three CPU-s/h", "%.1f" % total(timers), "%.1f" % total(react), ""))
        rows.append(("(5) idle %s: resident MB callboard / callpad" % label,
                     "%.0f / %.0f" % (timers["rss"], timers["keypad_rss"]),
                     "%.0f / %.0f" % (react["rss"], react["keypad_rss"]), ""))
        rows.append(("(6) %s, calls coming in: stalls ≥ 16 ms a minute" % label,
                     "%.1f" % runs[False]["stalls " + place], "%.1f" % runs[True]["stalls " + place], ""))
    width = max(len(row[0]) for row in rows)
    print("%-*s  %12s  %12s  %7s" % (width, "measure", "timers only", "reacting", "ratio"))
    for row in rows:
        print("%-*s  %12s  %12s  %7s" % (width, row[0], row[1], row[2], row[3]))


if __name__ == "__main__":
    sys.exit(main())
