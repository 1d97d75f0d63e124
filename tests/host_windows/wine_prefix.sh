#!/usr/bin/env bash
# Prepares or shuts down a wine prefix for the tests:
#   wine_prefix.sh boot PREFIX DPI   boots the prefix once and sets its DPI (LogPixels)
#   wine_prefix.sh stop PREFIX       ends the prefix's wine server and every program in it
# (`try PREFIX DPI` is one boot from nothing, which `boot` runs at most twice.)
set -euo pipefail
action="$1"
source "$(dirname "$0")/wine_env.sh"
wine_env "$2"
prefix="$WINEPREFIX"

# One try, whatever its steps take, ends within this many seconds; two tries, each after a
# shut-down of at most 20 s, stay inside the boot test's limit of 600 s.
try_limit=270

case "$action" in
  boot)
    dpi="$3"
    marker="$prefix/.korvane-booted-$dpi"
    if [ -f "$marker" ]; then
      exit 0
    fi
    start=$(date +%s)
    # A boot can be cut short on a busy machine (wine once failed to load kernel32.dll on a
    # fresh prefix): the prefix is started once more from nothing before the run fails.
    for attempt in 1 2; do
      status=0
      timeout --kill-after=5 "$try_limit" bash "$0" try "$prefix" "$dpi" || status=$?
      if [ $status -eq 0 ]; then
        touch "$marker"
        echo "wine prefix $prefix booted at $dpi DPI in $(($(date +%s) - start)) s" \
          "(try $attempt of 2)"
        exit 0
      fi
      if [ "$attempt" -eq 1 ]; then
        echo "wine prefix $prefix: boot failed (exit $status); booting it again from nothing"
      fi
    done
    echo "wine prefix $prefix: boot failed twice (last exit $status)" >&2
    exit 1
    ;;
  try)
    dpi="$3"
    timeout 20 wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    timeout --kill-after=5 200 wine wineboot -i
    timeout --kill-after=5 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
      /t REG_DWORD /d "$dpi" /f >/dev/null
    # Let the server write the registry out before the tests start their own.
    timeout 30 wineserver -w
    ;;
  stop)
    if [ -d "$prefix" ]; then
      timeout 30 wineserver -k 2>/dev/null || true
      timeout 30 wineserver -w 2>/dev/null || true
    fi
    ;;
  *)
    echo "usage: $0 boot PREFIX DPI | stop PREFIX" >&2
    exit 2
    ;;
esac
