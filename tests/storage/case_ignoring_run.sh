#!/bin/bash
# Runs the storage tests' case-ignoring suites (those named "CaseIgnoring*") with their temporary
# root on a FUSE folder that ignores case and keeps spelling (case_ignoring_folder.py), mounted
# here in a temporary folder and always unmounted. Exits 77 (skipped) where no such folder can be
# had: no /dev/fuse, no fusermount, no fusepy, or a mount the system refuses.
#   case_ignoring_run.sh STORAGE_TESTS [gtest arguments...]
set -u
tests=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

skip() {
  echo "$1: skipped"
  exit 77
}
[ -c /dev/fuse ] || skip "no /dev/fuse"
command -v fusermount >/dev/null 2>&1 || command -v fusermount3 >/dev/null 2>&1 ||
  skip "no fusermount"
"$python" -c 'import fusepy' 2>/dev/null || "$python" -c 'import fuse' 2>/dev/null ||
  skip "no fusepy (python3-fusepy)"

work=$(mktemp -d)
backing="$work/backing"
mount="$work/mount"
mkdir "$backing" "$mount"
unmount() {
  if mountpoint -q "$mount"; then
    fusermount -u "$mount" 2>/dev/null || fusermount3 -u "$mount" 2>/dev/null ||
      umount -l "$mount"
  fi
  rm -rf "$work"
}
trap unmount EXIT
trap 'exit 1' INT TERM

# Returns once the folder is mounted; its server then runs until the unmount.
"$python" "$here/case_ignoring_folder.py" "$backing" "$mount" ||
  skip "the case-ignoring folder could not be mounted"
mountpoint -q "$mount" || skip "the case-ignoring folder could not be mounted"

# Mounted, it must be what it claims: otherwise the run proves nothing, which is a failure.
echo probe >"$mount/Case-Probe"
if [ ! -e "$mount/cASE-pROBE" ]; then
  echo "the mounted folder tells case apart"
  exit 1
fi
rm -f "$mount/Case-Probe"

filter='*CaseIgnoring*'
if ! "$tests" --gtest_list_tests --gtest_filter="$filter" | grep -q '^  '; then
  echo "no test matches $filter"
  exit 1
fi
# Ended well before CTest's own timeout, which would kill this script before its unmount.
KORVANE_TEST_TMP_PARENT="$mount" timeout 240 "$tests" --gtest_filter="$filter" "$@"
