#!/usr/bin/env bash
# The batch tool on hostile files under a capped address space (ulimit -v) and a time
# limit: files claiming more pixels than the cap allows end with exit status 1 and "Out of
# memory" (or, where the result could never be stored, the message naming its size, from the
# header alone), never a signal or the system's out-of-memory killer; the others end in a
# picture or their reader's clear error. The result is held a band at a time, so a picture
# that fits is enlarged whatever its result's size. Then small files claiming pictures that a
# desktop could hold but that are over a pixel budget set below them, under an address space
# larger than the budget, so that the budget itself refuses them.
#   hostile_files_test.sh PROGRAM FOLDER
set -uo pipefail
program=$1
folder=$2
memory_mb=512
seconds=20

# file: the expected first line of the error output (alternatives split by "|"), or "picture"
expected=(
  "bitfields-huge.bmp:bitmap-expand: A BMP file of 60000 x 60000 pixels would take 14400000054 bytes; the format holds at most 4294967295."
  "colour-table-longer-than-file.bmp:bitmap-expand: Stream read error."
  "fits-but-not-its-enlargement.bmp:picture"
  "huge-1bit-both-sides.bmp:bitmap-expand: Out of memory."
  "huge-1bit-16000.bmp:bitmap-expand: Out of memory."
  # Never enlargeable (one row, one column): refused from the header, with the engine's error.
  "huge-1bit-one-row.bmp:bitmap-expand: Scan line index out of range."
  "huge-24bit.bmp:bitmap-expand: A BMP file of 80000 x 80000 pixels would take 25600000054 bytes; the format holds at most 4294967295."
  # libjpeg's own buffers for the progressive picture fit beside its rows decoded a band at a
  # time, as they did not beside the whole bitmap.
  "jpeg-coefficients-beyond-limit.jpg:picture"
  "jpeg-16000.jpg:bitmap-expand: Out of memory."
  "jpeg-30000.jpg:bitmap-expand: A BMP file of 60000 x 60000 pixels would take 14400000054 bytes; the format holds at most 4294967295."
  "jpeg-huge-claim.jpg:bitmap-expand: A BMP file of 120000 x 120000 pixels would take 57600000054 bytes; the format holds at most 4294967295."
  "jpeg-large-claim.jpg:bitmap-expand: Out of memory."
  "jpeg-many-scans-large.jpg:bitmap-expand: JPEG error #16."
  "jpeg-many-scans.jpg:bitmap-expand: JPEG error #16."
  "jpeg-truncated.jpg:bitmap-expand: JPEG error #8."
  "jpeg-zero-width.jpg:bitmap-expand: JPEG error #32."
  "masks-zero-overlapping-wide.bmp:picture"
  "palette-indices-beyond-table.bmp:picture"
  # 68 bytes claiming 10300 x 10300 and 32767 x 32767. The first source alone fits the cap
  # (its result is held in bands), so the reader finds its rows missing.
  "png-claim-10300.png:bitmap-expand: PNG error: Not enough image data.|bitmap-expand: Out of memory."
  "png-claim-32767.png:bitmap-expand: A BMP file of 65534 x 65534 pixels would take 17178820678 bytes; the format holds at most 4294967295."
  # 68 bytes claiming 107000000 x 1 and 1 x 200000000: the engine's error, not the reader's
  # "Not enough image data", says that nothing was decoded.
  "png-one-row-huge.png:bitmap-expand: Scan line index out of range."
  "png-one-column-huge.png:bitmap-expand: Source bitmap is less than 2 pixels wide."
  "png-huge-claim.png:bitmap-expand: A BMP file of 200000 x 200000 pixels would take 160000000054 bytes; the format holds at most 4294967295."
  "png-truncated.png:bitmap-expand: PNG error: the file ends before the picture does."
  "rle4-literals-past-everything.bmp:picture"
  "rle8-deltas-everywhere.bmp:picture"
  "rle8-16000.bmp:bitmap-expand: Out of memory."
  "rle8-huge.bmp:bitmap-expand: A BMP file of 40000 x 40000 pixels would take 6400000054 bytes; the format holds at most 4294967295."
  # Enlarged two-fold, a file over 4 GiB − 1.
  "result-over-4gib-16bit.bmp:bitmap-expand: Out of memory.|bitmap-expand: A BMP file of 82 x 14680110 pixels would take 4815076134 bytes; the format holds at most 4294967295."
  "row-over-32-bits.bmp:bitmap-expand: Out of memory."
  "width-one-height-huge.bmp:bitmap-expand: Source bitmap is less than 2 pixels wide."
)

# 16000 × 16000 (1 GB) enlarged two-fold: a 4 GB file a BMP can hold, from a source over a
# budget of 768 MiB.
over_budget=(
  "huge-1bit-16000.bmp:bitmap-expand: Out of memory."
  "rle8-16000.bmp:bitmap-expand: Out of memory."
  "jpeg-16000.jpg:bitmap-expand: Out of memory."
)
budget_memory_mb=$((8 * 1024))

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A file that ends before its rows is refused: the one whose 6000 x 6000 source fits gets its
# rows here (36 MB of zeros), rather than in the source tree.
cp -r "$folder" "$scratch/hostile"
folder=$scratch/hostile
head -c $((6000 * 6000)) /dev/zero >> "$folder/fits-but-not-its-enlargement.bmp"
failures=0
run=0
check() {
  local limit_mb=$1 entry=$2
  name=${entry%%:*}
  want=${entry#*:}
  run=$((run + 1))
  (
    ulimit -v $((limit_mb * 1024))
    [ -z "$budget" ] || export BITMAP_EXPANSION_PIXEL_BUDGET=$budget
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
  elif [ -e "$scratch/out.bmp" ]; then
    echo "FAIL $name: \"$got\", yet a file was written"
    failures=$((failures + 1))
  fi
  rm -f "$scratch/out.bmp"
}
budget=
for entry in "${expected[@]}"; do
  check $memory_mb "$entry"
done
budget=768M
for entry in "${over_budget[@]}"; do
  check $budget_memory_mb "$entry"
done
echo "$run runs of hostile files, $failures failures"
[ $failures -eq 0 ]
