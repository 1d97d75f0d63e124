#!/usr/bin/env bash
# Start-up time: from the exec of the program to its first painted page (the landing page of a
# fresh installation), under Xvfb, each run in a home of its own; prints every run and the
# median. The program logs "[startup] first page painted at <ms since the epoch>" once that
# frame is on screen.
# KORVANE_STARTUP_HOME, when set, is a folder copied into each run's home first (documents to
# start with, say 500 copies that the start must put in form).
#   bench/startup_time.sh [program (build/host/korvane)] [runs (7)]
set -euo pipefail

program=$(realpath "${1:-build/host/korvane}")
runs=${2:-7}

if [[ "${KORVANE_STARTUP_IN_XVFB:-}" != 1 ]]; then
  exec env KORVANE_STARTUP_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$program" "$runs"
fi

times=()
for ((i = 1; i <= runs; i++)); do
  home=$(mktemp -d)
  mkdir -m 700 "$home/run"
  if [[ -n "${KORVANE_STARTUP_HOME:-}" ]]; then cp -a "$KORVANE_STARTUP_HOME/." "$home/"; fi
  log="$home/log"
  : >"$log"  # there before the program's own redirection is
  start_us=${EPOCHREALTIME/./}
  HOME="$home" XDG_RUNTIME_DIR="$home/run" "$program" >"$log" 2>&1 &
  pid=$!
  painted=""
  for ((waited = 0; waited < 2000; waited++)); do  # up to 10 s
    painted=$(sed -n 's/.*first page painted at \([0-9]*\) ms.*/\1/p' "$log")
    [[ -n "$painted" ]] && break
    sleep 0.005
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  if [[ -z "$painted" ]]; then
    echo "run $i: no first page within 10 s" >&2
    exit 1
  fi
  ms=$((painted - start_us / 1000))
  times+=("$ms")
  echo "run $i: ${ms} ms"
done

median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "median of $runs: ${median} ms (exec to the first painted page)"
