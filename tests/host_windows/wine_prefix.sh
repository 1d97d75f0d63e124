#!/usr/bin/env bash
# Prepares or shuts down a wine prefix for the tests:
#   wine_prefix.sh boot PREFIX DPI   boots the prefix once and sets its DPI (LogPixels)
#   wine_prefix.sh stop PREFIX       ends the prefix's wine server and every program in it
set -euo pipefail
action="$1"
source "$(dirname "$0")/wine_env.sh"
wine_env "$2"
prefix="$WINEPREFIX"

case "$action" in
  boot)
    dpi="$3"
    marker="$prefix/.korvane-booted-$dpi"
    if [ -f "$marker" ]; then
      exit 0
    fi
    # A prefix whose boot was cut short is started again from nothing.
    timeout 30 wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    start=$(date +%s)
    timeout --kill-after=10 300 wine wineboot -i
    timeout --kill-after=10 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
      /t REG_DWORD /d "$dpi" /f >/dev/null
    # Let the server write the registry out before the tests start their own.
    timeout 60 wineserver -w
    touch "$marker"
    echo "wine prefix $prefix booted at $dpi DPI in $(($(date +%s) - start)) s"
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
