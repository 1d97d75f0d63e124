#!/usr/bin/env bash
# Runs a Windows program under wine: `wine_run.sh PREFIX PROGRAM ARGS...`. KORVANE_WINE_PREFIX,
# when set, names another prefix (the tests at other DPIs have their own). A time limit keeps a
# hung program from stalling the run.
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"
wine_env "${KORVANE_WINE_PREFIX:-$1}"
shift
exec timeout --kill-after=10 "${KORVANE_WINE_TIMEOUT:-90}" wine "$@"
