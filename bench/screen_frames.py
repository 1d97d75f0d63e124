#!/usr/bin/env python3
"""Frames of the running program as they reach the screen, timed by the window system's side.

Every frame the program shows ends in one QBackingStore::flush, the call that hands its pixels to
the X server; a perf probe on that call (in Qt's own library, so the program is not changed)
stamps each one. While the probe records, xdotool drives the window:

  wheel  N   N wheel steps over the canvas, 1.2 s apart (in, in, out, out, ...): prints the
             longest gap between two shown frames around each step (bound 33 ms)
  pan        a space-drag of 2 s at 250 mouse moves a second: prints the frames shown a second
  watch  S   drives nothing for S seconds (another tool drives the window meanwhile)

Each mode also prints what each frame carries of the main thread's processor time, from flush
to flush, counted by samples: perf samples the main thread every 0.5 ms of its own processor
time. On a virtual machine the thread's clock (/proc's schedstat, CLOCK_THREAD_CPUTIME_ID) also
counts time the host took the virtual CPU away while the thread ran, up to several ms at once;
no sample falls in that time, so the samples count only what the program ran.

Usage (as root, the program running under Xvfb with DISPLAY set, the board running):
  bench/screen_frames.py PID wheel 20 [X Y]
  bench/screen_frames.py PID pan [X Y]
  bench/screen_frames.py PID watch 30
Needs perf (linux-perf), xdotool and python3. The probe is added once and stays until
`perf probe -d 'probe_libQt6Gui:*'`.
"""
import bisect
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


SAMPLE_NS = 500_000
SAMPLE = f"cpu-clock/period={SAMPLE_NS}/"
FRAME_BUDGET_MS = 16


def thread_clock(pid):
    """The main thread's processor time so far, in seconds, by its own clock."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def record(pid, drive):
    """Runs drive() while the main thread's flushes and samples are recorded: the flush times
    and the sample times, on CLOCK_MONOTONIC, and what drive() returned."""
    clock = thread_clock(pid)
    # The main thread's id is the process's: every flush happens on it.
    recorder = subprocess.Popen(
        ["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-e", EVENT, "-e", SAMPLE,
         "-t", str(pid), "-o", DATA],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    marks = drive()
    time.sleep(0.5)
    recorder.send_signal(2)
    recorder.wait()
    clock = thread_clock(pid) - clock
    out = subprocess.run(["perf", "script", "-i", DATA, "-F", "time,event"],
                         capture_output=True, text=True).stdout
    flushes, samples = [], []
    for line in out.splitlines():
        words = line.split()
        if len(words) < 2:
            continue
        at = float(words[0].rstrip(":"))
        (flushes if "qbsflush" in words[1] else samples).append(at)
    # Over the whole record the two should come close (a little more by the clock, which also
    # runs while perf starts and stops); far more by the clock is time the virtual CPU was away.
    print(f"main thread: {clock:.2f} s by its clock, {len(samples) * SAMPLE_NS / 1e9:.2f} s "
          f"by samples")
    return sorted(flushes), sorted(samples), marks


def frame_cost(flushes, samples, start=None, end=None):
    """Prints what the frames shown from start to end carried of the main thread, by samples:
    each frame from the flush before it to its own."""
    lo = bisect.bisect_left(flushes, start) if start is not None else 0
    hi = bisect.bisect_right(flushes, end) if end is not None else len(flushes)
    shown = flushes[max(lo - 1, 0):hi]
    cost = [(bisect.bisect_left(samples, b) - bisect.bisect_left(samples, a)) * SAMPLE_NS / 1e6
            for a, b in zip(shown, shown[1:])]
    if not cost:
        print("no frames shown")
        return
    over = [c for c in cost if c > FRAME_BUDGET_MS]
    print(f"{len(cost)} frames; main thread by samples: median {statistics.median(cost):.1f} ms, "
          f"most {max(cost):.1f} ms, {len(over)} over {FRAME_BUDGET_MS} ms")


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

    flushes, samples, clicks = record(pid, drive)
    worst = []
    for click in clicks:
        before = [t for t in flushes if t < click][-1:]
        shown = before + [t for t in flushes if click <= t <= click + 1.0]
        worst.append(max((b - a) * 1000 for a, b in zip(shown, shown[1:])))
    print("longest gap around each step (ms):", " ".join(f"{w:.0f}" for w in worst))
    print(f"median {statistics.median(worst):.1f} ms, most {max(worst):.1f} ms; "
          f"{sum(w > 33 for w in worst)} of {len(worst)} steps over 33 ms")
    frame_cost(flushes, samples, clicks[0], clicks[-1] + 1.0)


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

    flushes, samples, (start, end) = record(pid, drive)
    shown = [t for t in flushes if start <= t <= end]
    gaps = [(b - a) * 1000 for a, b in zip(shown, shown[1:])]
    print(f"drag of {end - start:.2f} s: {len(shown) / (end - start):.1f} frames a second, "
          f"median gap {statistics.median(gaps):.1f} ms, most {max(gaps):.1f} ms")
    frame_cost(flushes, samples, start, end)


def watch(pid, seconds):
    flushes, samples, _ = record(pid, lambda: time.sleep(seconds))
    gaps = [(b - a) * 1000 for a, b in zip(flushes, flushes[1:])]
    if gaps:
        late = [f"{g:.0f} ms at {a - flushes[0]:.1f} s"
                for g, a in zip(gaps, flushes) if g > 33]
        print(f"{len(flushes)} frames shown in {seconds} s, longest gap {max(gaps):.1f} ms, "
              f"{len(late)} over 33 ms" + (f" ({', '.join(late)})" if late else ""))
    frame_cost(flushes, samples)


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("wheel", "pan", "watch"):
        sys.exit(__doc__)
    pid, mode, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    add_probe()
    if mode == "wheel":
        steps = int(rest[0]) if rest else 20
        x, y = (int(v) for v in rest[1:3]) if len(rest) >= 3 else (900, 600)
        wheel(pid, steps, x, y)
    elif mode == "watch":
        watch(pid, float(rest[0]) if rest else 30)
    else:
        x, y = (int(v) for v in rest[0:2]) if len(rest) >= 2 else (900, 500)
        pan(pid, x, y)


if __name__ == "__main__":
    main()
