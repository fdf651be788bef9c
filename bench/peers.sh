#!/usr/bin/env bash
# The whole batch job beside its peers: wall time and peak resident memory of bitmap-expand,
# libvips's `vips zoom` and ImageMagick's `convert -scale`, each command in turn, run after
# run, median of RUNS runs after one warm-up.
# Usage: bench/peers.sh [BITMAP_EXPAND...]   (default build/bitmap-expand; give two builds,
#        the code before and after, to see them side by side)
# RUNS (default 5) and FOLDER (default /dev/shm/bitmap-expand-peers) from the environment.
# Needs scripts/install-deps.sh dev (libvips-tools, imagemagick, GNU time).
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
  "6000x4000 JPEG -> x3 PNG|photo.jpg|3|out.png|out.png"
  "2000x2000 BMP -> x2 BMP|square.bmp|2|out.bmp|out.ppm"
  "64x64 BMP -> x2 BMP|tiny.bmp|2|out.bmp|out.ppm"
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
printf ' %s |' "${programs[@]}" "vips zoom" "ImageMagick -scale"
printf '\n|---|'
for _ in "${programs[@]}" vips magick; do printf -- '---|'; done
printf '\n'
for job in "${jobs[@]}"; do
  IFS='|' read -r name input factor ours theirs <<<"$job"
  in="$folder/$input"
  commands=()
  for program in "${programs[@]}"; do
    commands+=("$program --factor $factor $in $folder/$ours")
  done
  commands+=("vips zoom $in $folder/vips-$theirs $factor $factor")
  commands+=("$convert $in -scale $((factor * 100))% $folder/magick-$ours")
  results=()
  for i in "${!commands[@]}"; do
    results+=("$folder/times.$i")
    : >"${results[$i]}"
  done
  for run in $(seq 0 "$runs"); do
    for i in "${!commands[@]}"; do
      # shellcheck disable=SC2086  # each command is split into its words on purpose
      if [ "$run" -eq 0 ]; then ${commands[$i]} >/dev/null 2>&1 || true; else
        measure "${results[$i]}" ${commands[$i]}
      fi
    done
  done
  printf '| %s |' "$name"
  for file in "${results[@]}"; do
    printf ' %s s, %d MiB |' "$(median 1 "$file")" $(($(median 2 "$file") / 1024))
  done
  printf '\n'
done
rm -f "$folder"/out.* "$folder"/vips-* "$folder"/magick-* "$folder"/times.*
