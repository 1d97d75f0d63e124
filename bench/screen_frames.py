#!/usr/bin/env python3
"""Frames of the running program as they reach the screen, timed by the window system's side.

Every frame the program shows ends in one QBackingStore::flush, the call that hands its pixels to
the X server; a perf probe on that call (in Qt's own library, so the program is not changed)
stamps each one. While the probe records, xdotool drives the window:

  wheel  N   N wheel steps over the canvas, 1.2 s apart (in, in, out, out, ...): prints the
             longest gap between two shown frames around each step (bound 33 ms)
  pan        a space-drag of 2 s at 250 mouse moves a second: prints the frames shown a second

Usage (as root, the program running under Xvfb with DISPLAY set, the board running):
  bench/screen_frames.py PID wheel 20 [X Y]
  bench/screen_frames.py PID pan [X Y]
Needs perf (linux-perf), xdotool and python3. The probe is added once and stays until
`perf probe -d 'probe_libQt6Gui:*'`.
"""
import os
import statistics
import subprocess
import sys
import time

QT_GUI = "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6"
FLUSH = "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"
EVENT = "probe_libQt6Gui:qbsflush"
DATA = "/tmp/korvane_screen_frames.data"


def add_probe():
    listed = subprocess.run(["perf", "probe", "-l"], capture_output=True, text=True).stdout
    if EVENT in listed:
        return
    library = os.path.realpath(QT_GUI)
    symbols = subprocess.run(["nm", "-D", library], capture_output=True, text=True).stdout
    address = next(line.split()[0] for line in symbols.splitlines() if FLUSH in line)
    subprocess.run(["perf", "probe", "-q", "-x", library, "--add", f"qbsflush=0x{address}"],
                   check=True)


def record(pid, drive):
    """Runs drive() while the flushes are recorded; the flush times, on CLOCK_MONOTONIC."""
    recorder = subprocess.Popen(
        ["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-e", EVENT, "-p", str(pid), "-o", DATA],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    marks = drive()
    time.sleep(0.5)
    recorder.send_signal(2)
    recorder.wait()
    out = subprocess.run(["perf", "script", "-i", DATA, "-F", "time"], capture_output=True,
                         text=True).stdout
    return sorted(float(word.rstrip(":")) for word in out.split()), marks


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def wheel(pid, steps, x, y):
    def drive():
        xdotool("mousemove", x, y)
        time.sleep(0.3)
        clicks = []
        for i in range(steps):
            clicks.append(time.monotonic())
            xdotool("click", 4 if (i // 2) % 2 == 0 else 5)
            time.sleep(1.2)
        return clicks

    flushes, clicks = record(pid, drive)
    worst = []
    for click in clicks:
        before = [t for t in flushes if t < click][-1:]
        shown = before + [t for t in flushes if click <= t <= click + 1.0]
        worst.append(max((b - a) * 1000 for a, b in zip(shown, shown[1:])))
    print("longest gap around each step (ms):", " ".join(f"{w:.0f}" for w in worst))
    print(f"median {statistics.median(worst):.1f} ms, most {max(worst):.1f} ms; "
          f"{sum(w > 33 for w in worst)} of {len(worst)} steps over 33 ms")


def pan(pid, x, y):
    def drive():
        xdotool("mousemove", x, y)
        xdotool("keydown", "space")
        time.sleep(0.1)
        xdotool("mousedown", 1)
        time.sleep(0.05)
        moves = []
        for i in range(500):
            x_i = x + (i % 200 if i % 400 < 200 else 200 - i % 200)
            moves += ["mousemove", str(x_i), str(y), "sleep", "0.004"]
        start = time.monotonic()
        xdotool(*moves)
        end = time.monotonic()
        xdotool("mouseup", 1)
        xdotool("keyup", "space")
        return start, end

    flushes, (start, end) = record(pid, drive)
    shown = [t for t in flushes if start <= t <= end]
    gaps = [(b - a) * 1000 for a, b in zip(shown, shown[1:])]
    print(f"drag of {end - start:.2f} s: {len(shown) / (end - start):.1f} frames a second, "
          f"median gap {statistics.median(gaps):.1f} ms, most {max(gaps):.1f} ms")


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("wheel", "pan"):
        sys.exit(__doc__)
    pid, mode, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    add_probe()
    if mode == "wheel":
        steps = int(rest[0]) if rest else 20
        x, y = (int(v) for v in rest[1:3]) if len(rest) >= 3 else (900, 600)
        wheel(pid, steps, x, y)
    else:
        x, y = (int(v) for v in rest[0:2]) if len(rest) >= 2 else (900, 500)
        pan(pid, x, y)


if __name__ == "__main__":
    main()
