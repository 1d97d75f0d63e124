# Helpers of the source-tree checks' tests, sourced after setting `check` (the script under
# test): `tmp` is the planted tree, removed on exit, and `failures` counts the failed cases.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

plant() {  # plant FILE LINE...
  local file="$tmp/$1"; shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" > "$file"
}

expect() {  # expect pass|fail [text the output must hold]...
  local want=$1; shift
  local out status=0
  out=$("$check" "$tmp" 2>&1) || status=$?
  if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -ne 1 ]; }; then
    echo "FAIL: wanted $want, exit $status:"; echo "$out"; failures=$((failures + 1)); return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$out"; then
      echo "FAIL: output lacks '$text':"; echo "$out"; failures=$((failures + 1))
    fi
  done
}
