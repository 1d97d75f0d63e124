#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need,
# skipping the update and install when all of them are already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qcoro-qt6-dev
  qtkeychain-qt6-dev libsecret-1-0
  # A private unlocked keyring for the keyring half of the secret-store tests.
  gnome-keyring dbus-daemon
  nlohmann-json3-dev libsuitesparse-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dev libxkbcommon-dev
  # Real pointer input for checks under Xvfb: a card's drag needs window-system events.
  xdotool
  # A FUSE folder that ignores case, for the store's case-ignoring tests.
  python3-fusepy fuse3
  fonts-inter fonts-jetbrains-mono fonts-sora fonts-manrope
  fonts-material-design-icons-iconfont fonts-dejavu-core fonts-symbola fonts-noto-color-emoji
  # `make fuzz`: clang with libFuzzer and the sanitizer run-times (the tests replay the corpora
  # with g++ and need neither).
  clang libclang-rt-dev
  # The Windows host program: cross toolchain and wine to run its tests.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -y -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
