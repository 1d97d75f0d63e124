#!/usr/bin/env bash
# The running page's wheel steps and processor share at 1920 x 1080, as the page benchmarks see
# them (real clock, both boards, live panel open), in a window on an Xvfb of its own with the xcb
# platform as the program runs on screen, so that the window system's backing store and its
# flush count too (QT_QPA_PLATFORM=offscreen runs them offscreen instead): the longest wall time
# between two repaints of a wheel step ("gap_ms", within 33 ms), its costliest event
# ("worst_ms") and frame ("frame_ms", every event from one repaint to the next, within 16 ms)
# and the running page's share of a core ("cpu_pct") with its resident memory ("rss_mb"). Each run's
# figures are printed with the load average before it; take the median of three on a quiet
# machine. Usage: bench/frame_gaps.sh [build dir] [runs] (default: build, 3).
set -euo pipefail
build="${1:-build}"
runs="${2:-3}"
bench="$build/bench/korvane_simulator_bench"
[ -x "$bench" ] || { echo "frame_gaps: build $bench first (make bench)" >&2; exit 2; }
screen=()
if [ -z "${QT_QPA_PLATFORM:-}" ]; then
  command -v xvfb-run >/dev/null ||
    { echo "frame_gaps: no xvfb-run (QT_QPA_PLATFORM=offscreen runs without)" >&2; exit 2; }
  export QT_QPA_PLATFORM=xcb
  screen=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
filter='BM_WheelZoomStep|BM_SimulatorRunning200ComponentsFullHd|BM_SimulatorRunning1000ComponentsFullHd'
for run in $(seq 1 "$runs"); do
  echo "== run $run, load $(cut -d' ' -f1-3 /proc/loadavg)"
  "${screen[@]}" "$bench" --benchmark_filter="$filter" --benchmark_format=console 2>/dev/null |
    grep -E '^BM_' | sed -E 's/ +/ /g'
done
