#!/usr/bin/env bash
# Remakes the pictures of the window in docs/, on a virtual X screen with a sample picture
# enlarged three-fold.
#   scripts/screenshot.sh [PROGRAM [OUTPUT]]
#       the window alone, on a 1920 × 1080 screen (defaults build/bitmap-expansion and
#       docs/screenshot.png)
#   scripts/screenshot.sh --screen WIDTHxHEIGHT [PROGRAM [OUTPUT]]
#       the whole screen of that size, the window placed by the Openbox window manager and
#       the pointer resting on the result view with its tooltip (default output
#       docs/screen-WIDTHxHEIGHT.png)
# Needs xvfb-run, xdotool, ImageMagick and Openbox, which scripts/install-deps.sh dev
# installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
screen=
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi
program=$(realpath "${1:-$root/build/bitmap-expansion}")
default_output=$root/docs/screenshot.png
[ -n "$screen" ] && default_output=$root/docs/screen-$screen.png
output=$(realpath -m "${2:-$default_output}")

if [ -z "${SCREENSHOT_ON_XVFB:-}" ]; then
  exec env SCREENSHOT_ON_XVFB=1 SCREENSHOT_SCREEN="$screen" \
    xvfb-run -a -s "-screen 0 ${screen:-1920x1080}x24" "$0" "$program" "$output"
fi
screen=${SCREENSHOT_SCREEN:-}

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

if [ -n "$screen" ]; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi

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
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^bitmap expansion$' | head -n 1)
sleep 2  # the load runs once the window is shown; a window manager places it once more
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+3 ctrl+Return
sleep 1
mkdir -p "$(dirname "$output")"
if [ -n "$screen" ]; then
  # On the result view, over the magenta square's edge.
  xdotool mousemove --window "$window" 640 200
  sleep 2
  import -window root -define png:compression-level=9 "$output"
else
  import -window "$window" -define png:compression-level=9 "$output"
fi
echo "wrote $output"
