#!/usr/bin/env bash
# The wine prefix boot with stand-in `wine` and `wineserver` programs on PATH: a boot whose
# first try fails is tried once more from nothing and says so; two failed tries fail the run.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/host_windows/wine_prefix.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The stand-ins log every call; `wine wineboot` leaves a file of its try in the prefix and fails
# the tries listed in FAIL_BOOTS, `wine reg` those in FAIL_REGS (as "1 2").
mkdir -p "$tmp/bin"
cat > "$tmp/bin/wine" <<'STUB'
#!/usr/bin/env bash
log="$STUB_DIR/calls"
case "$1" in
  wineboot)
    n=$(($(grep -c '^wineboot' "$log" 2>/dev/null || true) + 1))
    echo "wineboot $n" >> "$log"
    mkdir -p "$WINEPREFIX" && touch "$WINEPREFIX/try$n"
    if [[ " ${FAIL_BOOTS:-} " == *" $n "* ]]; then
      echo "wine: could not load kernel32.dll, status c0000135" >&2
      exit 1
    fi
    ;;
  reg)
    n=$(($(grep -c '^reg' "$log" 2>/dev/null || true) + 1))
    echo "reg $n $*" >> "$log"
    [[ " ${FAIL_REGS:-} " == *" $n "* ]] && exit 1
    ;;
esac
exit 0
STUB
printf '#!/usr/bin/env bash\necho "wineserver $*" >> "$STUB_DIR/calls"\n' > "$tmp/bin/wineserver"
chmod +x "$tmp/bin/wine" "$tmp/bin/wineserver"

fail() { echo "FAIL ($case): $*"; echo "$out"; failures=$((failures + 1)); }

# run NAME FAIL_BOOTS FAIL_REGS: boots a fresh prefix; sets out, status and prefix.
run() {
  case=$1
  export STUB_DIR="$tmp/$case" FAIL_BOOTS=$2 FAIL_REGS=$3
  mkdir -p "$STUB_DIR"
  prefix="$STUB_DIR/prefix"
  status=0
  out=$(PATH="$tmp/bin:$PATH" bash "$script" boot "$prefix" 120 2>&1) || status=$?
}
calls() { grep -c "^$1" "$STUB_DIR/calls" || true; }

run first_boot_cut_short "1" ""
[ $status -eq 0 ] || fail "exit $status"
grep -qF "boot failed (exit 1); booting it again from nothing" <<<"$out" || fail "no retry line"
grep -qF "booted at 120 DPI" <<<"$out" || fail "no boot line"
[ "$(calls wineboot)" -eq 2 ] || fail "wineboot ran $(calls wineboot) times"
[ ! -e "$prefix/try1" ] && [ -e "$prefix/try2" ] || fail "the second try did not start afresh"
[ -f "$prefix/.korvane-booted-120" ] || fail "no marker"
grep -qF "LogPixels /t REG_DWORD /d 120" "$STUB_DIR/calls" || fail "DPI not set"

run registry_step_fails_once "" "1"
[ $status -eq 0 ] || fail "exit $status"
grep -qF "booting it again from nothing" <<<"$out" || fail "no retry line"
[ "$(calls wineboot)" -eq 2 ] && [ "$(calls reg)" -eq 2 ] || fail "not booted again"

run both_tries_fail "1 2" ""
[ $status -ne 0 ] || fail "a double failure passed"
grep -qF "booting it again from nothing" <<<"$out" || fail "no retry line"
grep -qF "boot failed twice" <<<"$out" || fail "no failure line"
[ "$(calls wineboot)" -eq 2 ] || fail "wineboot ran $(calls wineboot) times, not twice"
[ ! -e "$prefix/.korvane-booted-120" ] || fail "a marker after a failure"

run first_try_boots "" ""
[ $status -eq 0 ] || fail "exit $status"
grep -qF "again from nothing" <<<"$out" && fail "a retry without a failure"
[ "$(calls wineboot)" -eq 1 ] || fail "wineboot ran $(calls wineboot) times"
# A booted prefix is not booted again.
: > "$STUB_DIR/calls"
out=$(PATH="$tmp/bin:$PATH" bash "$script" boot "$prefix" 120 2>&1) || fail "second boot failed"
[ ! -s "$STUB_DIR/calls" ] || fail "a booted prefix was touched"

if [ $failures -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "wine_prefix_retry_test: all cases passed"
