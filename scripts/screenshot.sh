#!/usr/bin/env bash
# Remakes docs/screenshot.png: the window with a sample picture enlarged three-fold, on a
# virtual X screen. Usage: scripts/screenshot.sh [PROGRAM [OUTPUT]]
# (defaults build/bitmap-expansion and docs/screenshot.png; needs xvfb-run, xdotool and
# ImageMagick, which scripts/install-deps.sh dev installs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/bitmap-expansion}")
output=$(realpath -m "${2:-$root/docs/screenshot.png}")

if [ -z "${SCREENSHOT_ON_XVFB:-}" ]; then
  # The window sits at 535, 107 and is 1276 × 861: the screen holds it whole.
  exec env SCREENSHOT_ON_XVFB=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$program" "$output"
fi

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# A colourful 260 × 260 sample: a four-colour gradient with a few sharp shapes on it, so that
# the enlargement shows both smooth and hard edges.
convert -size 260x260 xc: \
  -sparse-color Bilinear '0,0 #ff5050 259,0 #ffd040 0,259 #3070ff 259,259 #30d080' \
  -fill white -stroke black -strokewidth 3 -draw 'circle 130,130 130,60' \
  -fill '#c020c0' -stroke none -draw 'rectangle 30,30 90,90' \
  -fill '#202020' -draw 'polygon 170,200 240,200 205,140' \
  -fill '#00a0a0' -draw 'rectangle 110,118 150,142' \
  BMP3:"$work/sample.bmp"

"$program" "$work/sample.bmp" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^bitmap expansion$' | head -n 1)
sleep 1  # the load runs once the window is shown
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+3 ctrl+Return
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" -define png:compression-level=9 "$output"
echo "wrote $output"
