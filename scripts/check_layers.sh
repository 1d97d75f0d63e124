#!/usr/bin/env bash
# Fails, naming file and include, when a file under src/ or host/ includes a header of a layer
# above its own. Usage: check_layers.sh [source root] (default: the checkout this script is in).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# Lowest first; a file may include its own layer and those before it.
layers="engine data calculators core platform storage services state ui canvas interaction
  workspace screens app host"

files=$(find src host -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort || true)
[ -n "$files" ] || { echo "check_layers: no sources under $root" >&2; exit 2; }

# shellcheck disable=SC2086
awk -v layers="$layers" '
  function layerOf(path,   n, part) {
    n = split(path, part, "/")
    if (part[1] == "src") { path = substr(path, 5); n = split(path, part, "/") }
    if (part[1] == "data" && part[2] == "storage" && n > 2) return "storage"
    return (n > 1 && part[1] in rank) ? part[1] : ""
  }
  BEGIN { n = split(layers, list, /[ \n]+/); for (i = 1; i <= n; i++) rank[list[i]] = i }
  FNR == 1 { own = layerOf(FILENAME); if (FILENAME ~ /^host\//) own = "host" }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    match($0, /"[^"]+"/)
    inc = substr($0, RSTART + 1, RLENGTH - 2)
    target = layerOf(inc)
    if (own != "" && target != "" && rank[target] > rank[own]) {
      printf "%s:%d: includes \"%s\" (layer %s) from layer %s\n", FILENAME, FNR, inc, target, own
      bad++
    }
  }
  END {
    if (bad) { printf "%d upward include(s)\n", bad; exit 1 }
    print "layers: every include points down"
  }
' $files

# The store's inner units (data/storage/internal) are the store's own: no other layer includes
# them, nor a public header of the store, whose includers would see them; and no units of the
# store include each other in a cycle of any length (a unit: its header and its source).
# shellcheck disable=SC2086
awk '
  function unitOf(path) { sub(/^src\//, "", path); sub(/\.(h|cpp)$/, "", path); return path }
  # Depth-first from unit u; a unit met again while it is still on the path closes a cycle.
  function visit(u,   i, j, v, cycle, where) {
    state[u] = 1
    path[++depth] = u
    for (i = 1; i <= outs[u]; i++) {
      v = out[u, i]
      if (state[v] == 1) {
        for (j = depth; path[j] != v; j--) {}
        cycle = v; where = ""
        for (; j <= depth; j++) {
          cycle = cycle " -> " (j < depth ? path[j + 1] : v)
          where = where (where == "" ? "" : ", ") edge[path[j], j < depth ? path[j + 1] : v]
        }
        printf "store units include each other in a cycle: %s (%s)\n", cycle, where
        bad++
      } else if (state[v] == 0) {
        visit(v)
      }
    }
    depth--
    state[u] = 2
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    match($0, /"[^"]+"/)
    inc = substr($0, RSTART + 1, RLENGTH - 2)
    inStore = FILENAME ~ /^src\/data\/storage\//
    if (inc ~ /^data\/storage\/internal\// && !inStore) {
      printf "%s:%d: includes the store'"'"'s inner unit \"%s\"\n", FILENAME, FNR, inc
      bad++
    }
    if (inc ~ /^data\/storage\/internal\// && FILENAME ~ /^src\/data\/storage\/[^\/]+\.h$/) {
      printf "%s:%d: a public header includes the store'"'"'s inner unit \"%s\"\n", FILENAME, FNR,
             inc
      bad++
    }
    if (inStore && inc ~ /^data\/storage\//) {
      from = unitOf(FILENAME); to = unitOf(inc)
      if (from != to && !((from, to) in edge)) {
        edge[from, to] = FILENAME ":" FNR
        out[from, ++outs[from]] = to
        if (!(from in seen)) { seen[from]; units[++nunits] = from }
      }
    }
  }
  END {
    # In name order, so that a cycle is named the same way on every run.
    for (i = 2; i <= nunits; i++) {
      u = units[i]
      for (j = i - 1; j >= 1 && units[j] > u; j--) units[j + 1] = units[j]
      units[j + 1] = u
    }
    for (i = 1; i <= nunits; i++) if (state[units[i]] == 0) visit(units[i])
    if (bad) exit 1
    print "store: its inner units stay inside it, and its units include each other in no cycle"
  }
' $files
