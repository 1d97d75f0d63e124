#!/usr/bin/env bash
# Renders the program icon into app_icon.ico: nine sizes, 32 bits per pixel, the three smallest
# from the bolder drawing. Needs rsvg-convert (librsvg2-bin) and ImageMagick; the .ico is
# committed, so the build itself needs neither.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 20 24 32 40 48 64 128 256; do
  source_svg="$here/app_icon.svg"
  [ "$size" -le 24 ] && source_svg="$here/app_icon_small.svg"
  rsvg-convert -w "$size" -h "$size" "$source_svg" -o "$work/$size.png"
  pngs+=("PNG32:$work/$size.png")
done
convert "${pngs[@]}" "$here/app_icon.ico"
echo "wrote $here/app_icon.ico ($(stat -c %s "$here/app_icon.ico") bytes)"
