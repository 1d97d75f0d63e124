#!/usr/bin/env bash
# The board writer in homes of its own: the board lands in the guest partition the program opens
# (the guest the preferences name, or one it makes and keeps there as the program does), as
# "<id>.korvan" holding that id; a second run names the file that is there and leaves it alone.
# Usage: board_project_test.sh <korvane_board_project>
set -uo pipefail
writer="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the writer in the home $home with the arguments given; its exit status in $status, its
# output in $out and $err.
run() {
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    QT_QPA_PLATFORM=offscreen "$writer" "$@" > "$tmp/out" 2> "$tmp/err"
  status=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

guest_in() { sed -n 's/^local_guest_id=//p' "$1/.config/Korvane/korvane.ini" 2>/dev/null; }

# The one document of the partition, checked to be "<id>.korvan" holding that id.
board_in() {
  local folder="$1" files
  files=$(find "$folder" -maxdepth 1 -name '*.korvan' 2>/dev/null)
  if [ "$(printf '%s\n' "$files" | grep -c .)" != 1 ]; then
    fail "$folder holds $(printf '%s\n' "$files" | grep -c .) documents, not one"
    return
  fi
  local id
  id=$(basename "$files" .korvan)
  grep -q "\"projectId\": *\"$id\"" "$files" || fail "$files does not hold the id $id"
  board="$files"
}

# A fresh home: the guest id is made, kept in korvane.ini, and names the partition.
home="$tmp/fresh"
run 200
[ "$status" = 0 ] || fail "fresh home: exit $status ($err)"
guest=$(guest_in "$home")
[[ "$guest" =~ ^[0-9a-f-]{36}$ ]] || fail "fresh home: no guest id kept in korvane.ini ($guest)"
board=
board_in "$home/Documents/korvan/projects/$guest"
[ -n "$board" ] && [[ "$out" == *"$board"* ]] || fail "fresh home: the output names no board ($out)"
[ "$(stat -c %a "$home/Documents/korvan/projects/$guest" 2>/dev/null)" = 700 ] ||
  fail "fresh home: the partition is not the user's only"

# The second run: the file is named and kept, byte for byte.
before=$(sha256sum "$board")
run 200
[ "$status" = 1 ] || fail "second run: exit $status"
[[ "$err" == *"$board already exists"* ]] || fail "second run: says \"$err\""
[ "$(sha256sum "$board")" = "$before" ] || fail "second run: the board changed"
[ "$(guest_in "$home")" = "$guest" ] || fail "second run: the guest id changed"

# A home whose preferences already name the guest: the board goes to that guest's partition,
# beside its projects, and the other size is a document of its own.
home="$tmp/used"
known=0b7e2f4a-91c3-4d5e-8f60-1a2b3c4d5e6f
mkdir -p "$home/.config/Korvane" "$home/Documents/korvan/projects/$known"
printf '[General]\nlocal_guest_id=%s\n' "$known" > "$home/.config/Korvane/korvane.ini"
run 1000
[ "$status" = 0 ] || fail "known guest: exit $status ($err)"
[ "$(guest_in "$home")" = "$known" ] || fail "known guest: the id was replaced"
board=
board_in "$home/Documents/korvan/projects/$known"
[ -n "$board" ] && grep -q '"name": *"Board 1' "$board" || fail "known guest: not the large board"

# To a file named by hand; a second run names it and leaves it.
home="$tmp/by-name"
mkdir -p "$home"
run 200 "$tmp/board.korvan"
[ "$status" = 0 ] && [ -s "$tmp/board.korvan" ] || fail "by name: exit $status ($err)"
[ ! -e "$home/.config/Korvane/korvane.ini" ] || fail "by name: the preferences were written"
run 200 "$tmp/board.korvan"
[ "$status" = 1 ] && [[ "$err" == *"$tmp/board.korvan already exists"* ]] ||
  fail "by name, again: exit $status, says \"$err\""

# Anything but a board size is refused with the usage.
run 300
[ "$status" = 2 ] && [[ "$err" == *"usage:"* ]] || fail "size 300: exit $status, says \"$err\""

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "board writer: all cases pass"
