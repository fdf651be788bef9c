#!/usr/bin/env bash
# The batch tool on hostile files under a capped address space (ulimit -v) and a time
# limit: files claiming more pixels than the cap allows end with exit status 1 and "Out of
# memory", never a signal or the system's out-of-memory killer; the others end in a picture
# or their reader's clear error.
#   hostile_files_test.sh PROGRAM FOLDER
set -uo pipefail
program=$1
folder=$2
memory_mb=512
seconds=20

# file: the expected first line of the error output (alternatives split by "|"), or "picture"
expected=(
  "bitfields-huge.bmp:bitmap-expand: Out of memory."
  "colour-table-longer-than-file.bmp:bitmap-expand: Stream read error."
  "fits-but-not-its-enlargement.bmp:bitmap-expand: Out of memory."
  "huge-1bit-both-sides.bmp:bitmap-expand: Out of memory."
  "huge-1bit-one-row.bmp:bitmap-expand: Out of memory."
  "huge-24bit.bmp:bitmap-expand: Out of memory."
  # The bitmap fits; libjpeg's own buffers for the progressive picture do not.
  "jpeg-coefficients-beyond-limit.jpg:bitmap-expand: JPEG error #54.|bitmap-expand: Out of memory."
  "jpeg-huge-claim.jpg:bitmap-expand: Out of memory."
  "jpeg-large-claim.jpg:bitmap-expand: Out of memory."
  "jpeg-many-scans-large.jpg:bitmap-expand: JPEG error #16."
  "jpeg-many-scans.jpg:bitmap-expand: JPEG error #16."
  "jpeg-truncated.jpg:bitmap-expand: JPEG error #8."
  "jpeg-zero-width.jpg:bitmap-expand: JPEG error #32."
  "masks-zero-overlapping-wide.bmp:picture"
  "palette-indices-beyond-table.bmp:picture"
  "rle4-literals-past-everything.bmp:picture"
  "rle8-deltas-everywhere.bmp:picture"
  "rle8-huge.bmp:bitmap-expand: Out of memory."
  "row-over-32-bits.bmp:bitmap-expand: Out of memory."
  "width-one-height-huge.bmp:bitmap-expand: Out of memory."
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
for entry in "${expected[@]}"; do
  name=${entry%%:*}
  want=${entry#*:}
  (
    ulimit -v $((memory_mb * 1024))
    exec timeout -k 2 "$seconds" "$program" "$folder/$name" "$scratch/out.bmp"
  ) >/dev/null 2>"$scratch/stderr"
  status=$?
  got=$(head -n 1 "$scratch/stderr")
  if [ "$want" = picture ]; then
    if [ $status -ne 0 ] || [ "$(head -c 2 "$scratch/out.bmp")" != BM ]; then
      echo "FAIL $name: exit status $status ($got), expected a picture"
      failures=$((failures + 1))
    fi
  elif [ $status -ne 1 ] || [[ "|$want|" != *"|$got|"* ]]; then
    echo "FAIL $name: exit status $status, \"$got\"; expected 1, \"$want\""
    failures=$((failures + 1))
  fi
  rm -f "$scratch/out.bmp"
done
echo "${#expected[@]} hostile files under ${memory_mb} MB, $failures failures"
[ $failures -eq 0 ]
