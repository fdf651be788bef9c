#!/usr/bin/env bash
# The window driven as a user drives it, on a virtual X screen with the Openbox window
# manager: linked views after "GO", a scroll, a zoom and the next picture of the folder.
#   window_journey.sh PROGRAM
# Exits 77 (a skip) where xvfb-run, Openbox, xdotool or ImageMagick is missing, which
# scripts/install-deps.sh test installs.
set -euo pipefail
program=$(realpath "$1")
for tool in xvfb-run openbox xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh test installs it)"
    exit 77
  fi
done
if [ -z "${JOURNEY_ON_XVFB:-}" ]; then
  exec env JOURNEY_ON_XVFB=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$program"
fi

export QT_QPA_PLATFORM=xcb  # the X server, whatever the other tests run on
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# Flat squares of a few colours with sharp edges: where the two views show the same place,
# their middles match but for the blends along the edges.
convert -size 300x240 xc:'#2060c0' -fill '#f0d020' -draw 'rectangle 100,60 199,179' \
  -fill '#c02020' -draw 'rectangle 140,100 159,139' BMP3:"$work/a.bmp"
convert "$work/a.bmp" -flop "$work/b.png"
printf 'broken' >"$work/c.jpg"
convert "$work/a.bmp" -flip -quality 95 "$work/d.jpg"

"$program" "$work/a.bmp" &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^bitmap expansion$' | head -n 1)
sleep 2
xdotool windowfocus --sync "$window"

shot=0
# The middles of the two views (the source view 400 × 400 at 8, 144; the result view
# 800 × 800 at 432, 16), compared: fails where they show different places.
same_place() {
  shot=$((shot + 1))
  sleep 1
  import -window "$window" "$work/shot$shot.png"
  convert "$work/shot$shot.png" -crop 120x120+148+284 +repage "$work/source$shot.png"
  convert "$work/shot$shot.png" -crop 120x120+772+356 +repage "$work/result$shot.png"
  local differing
  differing=$(compare -metric AE -fuzz 20% "$work/source$shot.png" "$work/result$shot.png" \
    null: 2>&1 || true)
  # Blends along the edges differ; a place a few pixels off differs in more than 1400.
  if [ "${differing%%.*}" -gt 900 ]; then
    echo "FAIL after $1: the views' middles differ in $differing of 14400 pixels"
    cp "$work/shot$shot.png" "${JOURNEY_KEEP:-/tmp}/journey-failed-$shot.png"
    exit 1
  fi
  echo "ok after $1 ($differing differing pixels)"
}

xdotool key --clearmodifiers ctrl+3 ctrl+Return
sleep 1
xdotool key --clearmodifiers ctrl+l
same_place "Ctrl+L"
xdotool mousemove --window "$window" 700 300 click 5 click 5 click 7 click 7
same_place "a scroll of the result"
xdotool keydown ctrl click 4 keyup ctrl
same_place "a zoom of the result"
xdotool mousemove --window "$window" 150 300 keydown ctrl click 5 keyup ctrl
same_place "a zoom of the source out, the result then fitting its height"
xdotool keydown ctrl click 4 keyup ctrl
same_place "a zoom of the source in"
xdotool key --clearmodifiers ctrl+Return
same_place "a new GO"
xdotool key --clearmodifiers alt+Right ctrl+Return
same_place "the next picture and GO"
xdotool key --clearmodifiers alt+Right ctrl+Return  # over the broken file
same_place "the one after, past a broken file"
