#!/usr/bin/env bash
# Fails, naming file and line, where a search or cast by type (qobject_cast<T*>, or findChild<T*>
# / findChildren<T*> without an object name) names one of our classes that lacks Q_OBJECT. Such
# a class shares its nearest ancestor's meta-object, so the cast matches every widget of that
# ancestor's type. Classes defined outside the tree (Qt's) and template parameters are left to
# the compiler. Usage: check_qobject_casts.sh [source root] (default: this script's checkout).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

dirs=$(for d in src tests bench host fuzz; do if [ -d "$d" ]; then echo "$d"; fi; done)
[ -n "$dirs" ] || { echo "check_qobject_casts: no sources under $root" >&2; exit 2; }
# shellcheck disable=SC2086
files=$(find $dirs -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
[ -n "$files" ] || { echo "check_qobject_casts: no sources under $root" >&2; exit 2; }

# Two passes over the files: the first notes every class defined and whether its body opens
# with Q_OBJECT (the line after the head's brace, comments and blank lines aside); the second
# checks each search and cast.
# shellcheck disable=SC2086
awk '
  function lastName(name,   n, part) { n = split(name, part, "::"); return part[n] }
  BEGIN { pass = 1 }
  FNR == 1 { head = ""; open = "" }
  FNR == 1 && seen[FILENAME]++ { pass = 2 }
  pass == 1 {
    if (open != "") {  # the line after the head: Q_OBJECT or not
      if ($0 ~ /^[ \t]*(\/\/.*)?$/) next
      if ($0 ~ /^[ \t]*Q_OBJECT[ \t]*$/) qobject[open] = 1
      open = ""
    }
    if (head != "" && index($0, ";") && !index($0, "{")) head = ""  # a declaration after all
    if (head == "" && match($0, /^[ \t]*(class|struct)[ \t]+([A-Za-z_][A-Za-z_0-9]*::)*[A-Za-z_][A-Za-z_0-9]*/)) {
      name = substr($0, RSTART, RLENGTH)
      sub(/^[ \t]*(class|struct)[ \t]+/, "", name)
      rest = substr($0, RSTART + RLENGTH)
      if (rest ~ /^[ \t]*;/) next  # a forward declaration
      head = lastName(name)
    }
    if (head != "" && index($0, "{")) {
      defined[head] = 1
      open = head
      head = ""
    }
    next
  }
  {
    line = $0
    while (match(line, /(findChildren|findChild|qobject_cast)<[ \t]*(const[ \t]+)?[A-Za-z_][A-Za-z_0-9:]*[ \t]*\*[ \t]*>[ \t]*\(/)) {
      call = substr(line, RSTART, RLENGTH)
      line = substr(line, RSTART + RLENGTH)
      type = call
      sub(/^[a-zA-Z]+<[ \t]*(const[ \t]+)?/, "", type)
      sub(/[ \t]*\*.*$/, "", type)
      type = lastName(type)
      # A search whose first argument is a name goes by that name; no argument, an empty
      # string or only the options search by type.
      if (call !~ /^qobject_cast/ && line !~ /^[ \t]*(\)|QString\(\)|""|Qt::)/) continue
      if ((type in defined) && !(type in qobject)) {
        printf "%s:%d: %s searches for %s by type, which lacks Q_OBJECT\n", FILENAME, FNR,
          substr(call, 1, index(call, "<") - 1), type
        bad++
      }
    }
  }
  END {
    if (bad) { printf "%d search(es) by type for a class without Q_OBJECT\n", bad; exit 1 }
    print "qobject casts: every class searched for by type has Q_OBJECT"
  }
' $files $files
