#!/usr/bin/env bash
# Opens of the project documents (and of their sync records) during one projects-page load and one start with activation,
# counted with strace between the marks that korvane_bench's BM_ProjectsPageLoad and
# BM_StartWithActivation leave (500 synced projects, a loopback backend holding the same rows).
# Usage: bench/projects_page_opens.sh [build dir]
set -euo pipefail
build=${1:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
strace -f -qq -e trace=openat -o "$log" "$build/bench/korvane_bench" \
  --benchmark_filter='BM_ProjectsPageLoad|BM_StartWithActivation'
awk '
  /korvane-bench-mark\// {
    match($0, /korvane-bench-mark\/[a-z]+-(start|end)/)
    mark = substr($0, RSTART + 19, RLENGTH - 19)
    if (mark ~ /-start$/) { step = substr(mark, 1, length(mark) - 6); inside = 1; runs[step]++ }
    else inside = 0
    next
  }
  inside && /\.korvan"/ && !/O_WRONLY|O_RDWR/ {
    match($0, /[^\/"]+\.korvan"/)
    opens[step SUBSEP substr($0, RSTART, RLENGTH - 1)]++
    total[step]++
  }
  inside && /\.sync"/ && !/O_WRONLY|O_RDWR/ { records[step]++ }
  inside && /user-dirs\.dirs/ { dirs[step]++ }
  END {
    for (s in runs) {
      most = 0; files = 0
      for (k in opens) {
        split(k, part, SUBSEP)
        if (part[1] == s) { files++; if (opens[k] > most) most = opens[k] }
      }
      printf "%s: %d runs; a run opens %d documents %.2f times in all, one document at most %.2f times; sync records %.2f times; user-dirs.dirs %.2f times\n",
        s, runs[s], files, total[s] / runs[s], most / runs[s], records[s] / runs[s], dirs[s] / runs[s]
    }
  }' "$log"
