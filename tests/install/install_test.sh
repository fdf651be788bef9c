#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

fail=0
for file in bin/bitmap-expansion bin/bitmap-expand; do
  [ -x "$prefix/$file" ] || { echo "missing program: $file"; fail=1; }
done
desktop=$prefix/share/applications/bitmap-expansion.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/bitmap-expansion.svg
[ -f "$desktop" ] || { echo "missing desktop entry"; fail=1; }
[ -f "$icon" ] || { echo "missing icon"; fail=1; }
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail=1
  grep -q '^MimeType=.*image/bmp' "$desktop" || { echo "no image/bmp"; fail=1; }
  grep -q '^MimeType=.*image/jpeg' "$desktop" || { echo "no image/jpeg"; fail=1; }
  grep -q '^MimeType=.*image/webp' "$desktop" || { echo "no image/webp"; fail=1; }
fi
if [ -f "$icon" ]; then
  grep -q '<svg' "$icon" || { echo "icon is not an SVG"; fail=1; }
fi
"$prefix/bin/bitmap-expand" --help >/dev/null || { echo "installed batch tool does not run"; fail=1; }
exit $fail
