#!/bin/sh
# Runs a test command against a keyring of its own, never the keyring of whoever runs the tests:
# a temporary HOME and, for "unlocked", a private D-Bus session with gnome-keyring-daemon unlocked
# by a throw-away password; for "absent", a session bus address that leads nowhere. The tests read
# KORVANE_KEYRING_SANDBOX to know which half is theirs. Exits 77 (skipped) when a tool is missing.
set -u
mode=$1
shift
home=$(mktemp -d)
runtime=$(mktemp -d)
trap 'rm -rf "$home" "$runtime"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$runtime" KORVANE_KEYRING_SANDBOX="$mode"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
chmod 700 "$runtime"

case "$mode" in
  absent)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-bus"
    "$@"
    ;;
  unlocked)
    if ! command -v dbus-run-session >/dev/null 2>&1 ||
       ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
      echo "dbus-run-session or gnome-keyring-daemon missing: skipped"
      exit 77
    fi
    dbus-run-session -- sh -c '
      echo throw-away-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null ||
        { echo "gnome-keyring-daemon did not start: skipped"; exit 77; }
      "$@"' keyring "$@"
    ;;
  *)
    echo "usage: $0 unlocked|absent command..." >&2
    exit 2
    ;;
esac
