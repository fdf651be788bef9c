#!/usr/bin/env bash
# Ctrl+V in the real window of a large PNG that another program (xclip) owns on an X
# server's clipboard (Xvfb, with Openbox to make the window active): the bytes come through the X selection as they would from an
# image editor, and are read with the program's own reader.
#   paste_under_x_test.sh APP_TESTS
set -uo pipefail
app_tests=$1
for tool in Xvfb openbox xclip; do
  command -v $tool > /dev/null || { echo "$tool is missing (scripts/install-deps.sh test)"; exit 1; }
done
scratch=$(mktemp -d)
# A display of our own: the first free one from 90 on.
display=90
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do
  display=$((display + 1))
done
Xvfb :$display -screen 0 1920x1080x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
server=$!
manager=
trap 'kill $manager $server 2> /dev/null; wait $server 2> /dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do
  [ -e /tmp/.X11-unix/X$display ] && break
  sleep 0.1
done
[ -e /tmp/.X11-unix/X$display ] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
DISPLAY=:$display openbox > /dev/null 2>&1 &
manager=$!
sleep 1
DISPLAY=:$display QT_QPA_PLATFORM=xcb "$app_tests" --gtest_filter='ClipboardUnderX.*'
