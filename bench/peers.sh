#!/usr/bin/env bash
# The whole batch job beside its peers and its limits: wall time and peak resident memory of
# bitmap-expand, libvips's `vips zoom`, ImageMagick's `convert -scale` and OpenCV's
# `cv2.resize`, and of the two limits, decoding the JPEG source alone (`djpeg` to /dev/null)
# and writing the output's bytes from memory (`dd` of its size); each command in turn, run
# after run, median of RUNS runs after one warm-up. A PNG job also gives each file's size.
# Usage: bench/peers.sh [BITMAP_EXPAND...]   (default build/bitmap-expand; give two builds,
#        the code before and after, to see them side by side)
# RUNS (default 5) and FOLDER (default /dev/shm/bitmap-expand-peers) from the environment.
# Needs scripts/install-deps.sh dev (libvips-tools, imagemagick, python3-opencv,
# libjpeg-turbo-progs, GNU time).
set -euo pipefail

programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build/bitmap-expand)
runs=${RUNS:-5}
folder=${FOLDER:-/dev/shm/bitmap-expand-peers}
mkdir -p "$folder"
# The packaged ImageMagick, not whatever `convert` comes first on PATH.
convert=$(command -v magick || ls /usr/bin/convert 2> /dev/null || command -v convert)
[ "$(basename "$convert")" = magick ] && convert="$convert convert"
# Debian's ImageMagick policy refuses pictures over 16,000 pixels a side: a policy of our own
# lets it make the results.
mkdir -p "$folder/magick"
cat >"$folder/magick/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="width" value="100KP"/>
  <policy domain="resource" name="height" value="100KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH="$folder/magick"
# The packaged Python, which has Debian's OpenCV, and a resize at OpenCV's default
# interpolation (bilinear), read and written with its own codecs.
opencv=(/usr/bin/python3 -c 'import sys, cv2
f = int(sys.argv[3])
cv2.imwrite(sys.argv[2], cv2.resize(cv2.imread(sys.argv[1]), None, fx=f, fy=f))')

# The pictures: a photograph-like 6000 × 4000 JPEG (smooth plasma with fine noise), a
# 2000 × 2000 and a 64 × 64 BMP cut from it. Made once; remove FOLDER to make them again.
if [ ! -f "$folder/photo.jpg" ]; then
  $convert -seed 25 -size 6000x4000 plasma:fractal -blur 0x2 -attenuate 0.3 +noise Gaussian \
    -quality 90 "$folder/photo.jpg"
  $convert "$folder/photo.jpg" -crop 2000x2000+1000+1000 +repage "$folder/square.bmp"
  $convert "$folder/photo.jpg" -crop 64x64+3000+2000 +repage "$folder/tiny.bmp"
fi

# job name, input, factor, our output, vips's output (vips writes no BMP: PPM stands in).
jobs=(
  "6000x4000 JPEG -> x3 BMP|photo.jpg|3|out.bmp|out.ppm"
  "2000x2000 BMP -> x2 BMP|square.bmp|2|out.bmp|out.ppm"
  "64x64 BMP -> x2 BMP|tiny.bmp|2|out.bmp|out.ppm"
  "6000x4000 JPEG -> x3 JPEG|photo.jpg|3|out.jpg|out.jpg"
  "6000x4000 JPEG -> x3 PNG|photo.jpg|3|out.png|out.png"
)

# Runs a command and appends "seconds kilobytes" to file $1.
measure() {
  local into=$1
  shift
  /usr/bin/time -o "$into.last" -f '%e %M' "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
  tail -n 1 "$into.last" >>"$into"  # after the line GNU time adds for a failed command
}

median() {  # column $1 of file $2
  sort -g -k"$1","$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

printf '| job |'
printf ' %s |' "${programs[@]}" "djpeg (decode alone)" "dd (write alone)" "vips zoom" \
  "ImageMagick -scale" "OpenCV resize"
printf '\n|---|'
for _ in "${programs[@]}" djpeg dd vips magick opencv; do printf -- '---|'; done
printf '\n'
for job in "${jobs[@]}"; do
  IFS='|' read -r name input factor ours theirs <<<"$job"
  in="$folder/$input"
  # The limit's size: the output of the first program.
  "${programs[0]}" --factor "$factor" "$in" "$folder/0-$ours" >/dev/null
  megabytes=$((($(stat -c %s "$folder/0-$ours") + 1048575) / 1048576))
  commands=()
  for p in "${!programs[@]}"; do
    commands+=("${programs[$p]} --factor $factor $in $folder/$p-$ours")
  done
  if [[ $input == *.jpg ]]; then
    commands+=("djpeg -outfile /dev/null $in")
  else
    commands+=("")
  fi
  commands+=("dd if=/dev/zero of=$folder/dd.out bs=1M count=$megabytes")
  commands+=("vips zoom $in $folder/vips-$theirs $factor $factor")
  commands+=("$convert $in -scale $((factor * 100))% $folder/magick-$ours")
  commands+=("opencv $in $folder/opencv-$ours $factor")
  results=()
  for i in "${!commands[@]}"; do
    results+=("$folder/times.$i")
    : >"${results[$i]}"
  done
  for run in $(seq 0 "$runs"); do
    for i in "${!commands[@]}"; do
      [ -n "${commands[$i]}" ] || continue
      read -r -a words <<<"${commands[$i]}"
      [ "${words[0]}" = opencv ] && words=("${opencv[@]}" "${words[@]:1}")
      if [ "$run" -eq 0 ]; then "${words[@]}" >/dev/null 2>&1 || true; else
        measure "${results[$i]}" "${words[@]}"
      fi
    done
  done
  printf '| %s |' "$name"
  for file in "${results[@]}"; do
    if [ -s "$file" ]; then
      printf ' %s s, %d MiB |' "$(median 1 "$file")" $(($(median 2 "$file") / 1024))
    else
      printf ' - |'
    fi
  done
  printf '\n'
  if [[ $ours == *.png ]]; then
    printf '| %s: file size |' "$name"
    for p in "${!programs[@]}"; do
      printf ' %d MB |' $(($(stat -c %s "$folder/$p-$ours") / 1000000))
    done
    printf ' - | - | %d MB | %d MB | %d MB |\n' $(($(stat -c %s "$folder/vips-$theirs") / 1000000)) \
      $(($(stat -c %s "$folder/magick-$ours") / 1000000)) \
      $(($(stat -c %s "$folder/opencv-$ours") / 1000000))
  fi
  rm -f "$folder"/[0-9]*-out.* "$folder"/vips-* "$folder"/magick-* "$folder"/opencv-* \
    "$folder"/dd.out "$folder"/times.*
done
