#!/usr/bin/env bash
# Runs a Windows program under wine: `wine_run.sh PREFIX PROGRAM ARGS...`. KORVANE_WINE_PREFIX,
# when set, names another prefix (the tests at other DPIs have their own). No install prompts,
# no debug chatter, and a time limit so a hung program cannot stall the run.
set -euo pipefail
prefix="$(realpath -m "${KORVANE_WINE_PREFIX:-$1}")"
shift
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec timeout --kill-after=10 "${KORVANE_WINE_TIMEOUT:-90}" wine "$@"
