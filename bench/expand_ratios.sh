#!/usr/bin/env bash
# Prints, for each picture shape and kernel set, the time that build/bitmap-expand prints (best
# of 3) as a multiple of a single-thread memset of the destination (best of 5), measured in the
# same run. Usage: bench/expand_ratios.sh [BUILD_DIR] [KERNEL_SET...]
# With no kernel sets named: the default choice and every set the processor has.
set -euo pipefail

build=${1:-build}
shift || true
expand="$build/bitmap-expand"
memset_time="$build/memset-time"
work=$(mktemp -d /dev/shm/expand-ratios.XXXXXX)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  sets=("$@")
else
  sets=(default)
  for set in sse2 avx2 avx512 avx512vbmi; do
    BITMAP_EXPANSION_KERNELS=$set "$expand" --help > /dev/null 2>&1 && sets+=("$set")
  done
fi

# shellcheck source=bench/random_bmp.sh
. "$(dirname "$0")/random_bmp.sh"

best_expand() {  # set factor input: the best of three printed times, in milliseconds
  local set=$1 factor=$2 input=$3 times=()
  for _ in 1 2 3; do
    if [ "$set" = default ]; then
      times+=("$(LC_ALL=C "$expand" --factor "$factor" "$input" "$work/out.bmp")")
    else
      times+=("$(LC_ALL=C BITMAP_EXPANSION_KERNELS=$set "$expand" --factor "$factor" "$input" \
        "$work/out.bmp")")
    fi
    rm -f "$work/out.bmp"
  done
  printf '%s\n' "${times[@]}" | sort -g | head -n 1 | awk '{ printf "%.3f", $1 / 1000 }'
}

shapes=("2000 2000" "4000 3000" "41 400000" "400 41000" "100000 160")
printf '%-12s %-8s %-6s %10s %10s %7s\n' shape kernels factor "expand ms" "memset ms" ratio
for shape in "${shapes[@]}"; do
  read -r width height <<< "$shape"
  input="$work/in-${width}x$height.bmp"
  make_bmp "$width" "$height" "$input"
  for factor in 2 3; do
    bytes=$((factor * width * factor * height * 4))
    for set in "${sets[@]}"; do
      expand_ms=$(best_expand "$set" "$factor" "$input")
      memset_ms=$("$memset_time" "$bytes")
      printf '%-12s %-8s %-6s %10.2f %10.2f %7.2f\n' "${width}x$height" "$set" "${factor}x" \
        "$expand_ms" "$memset_ms" "$(awk -v a="$expand_ms" -v b="$memset_ms" 'BEGIN { print a / b }')"
    done
  done
  rm -f "$input"
done
