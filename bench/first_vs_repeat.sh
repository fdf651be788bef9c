#!/usr/bin/env bash
# Prints, for each picture shape and factor of bench/expand_ratios.sh, the time a fresh
# bitmap-expand process prints for its one enlargement (the median of RUNS processes) beside
# the median of `--repeat 9` in one process, and their ratio. Several builds are measured
# interleaved, one process of each in turn, so that they share the machine's noise.
# Usage: bench/first_vs_repeat.sh [RUNS] BUILD_DIR...
set -euo pipefail

runs=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
[ $# -gt 0 ] || set -- build
work=$(mktemp -d /dev/shm/first-vs-repeat.XXXXXX)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/random_bmp.sh
. "$(dirname "$0")/random_bmp.sh"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-12s %-6s %-28s %10s %10s %6s\n' shape factor build "single us" "repeat us" ratio
for shape in "2000 2000" "4000 3000" "41 400000" "400 41000" "100000 160"; do
  read -r width height <<< "$shape"
  input="$work/in.bmp"
  make_bmp "$width" "$height" "$input"
  for factor in 2 3; do
    declare -A singles=() repeats=()
    for ((run = 0; run < runs; ++run)); do
      for build in "$@"; do
        singles[$build]+="$(LC_ALL=C "$build/bitmap-expand" --factor "$factor" "$input" \
          "$work/out.bmp") "
        rm -f "$work/out.bmp"
      done
    done
    for build in "$@"; do
      repeats[$build]=$(LC_ALL=C "$build/bitmap-expand" --repeat 9 --factor "$factor" "$input" \
        "$work/out.bmp" | awk '{ print $2 }')
      rm -f "$work/out.bmp"
      single=$(printf '%s\n' ${singles[$build]} | median)
      printf '%-12s %-6s %-28s %10.1f %10.1f %6.2f\n' "${width}x$height" "${factor}x" \
        "$build" "$single" "${repeats[$build]}" \
        "$(awk -v a="$single" -v b="${repeats[$build]}" 'BEGIN { print a / b }')"
    done
    unset singles repeats
  done
done
