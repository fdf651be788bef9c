#!/usr/bin/env bash
# Prints, for 640 × 480 three-fold, 4000 × 3000 two-fold and 6000 × 4000 three-fold, the median
# time of `bitmap-expand --repeat 9` on the default threads and on 1, 2 and 4 (OMP_NUM_THREADS),
# first as the machine is, then beside as many busy processes as it has processors, and the
# default's time as a multiple of the best of the others. Each figure is the median of ROUNDS
# such medians (3 unless told), the builds, jobs and thread counts taken in turn in each round
# so that the machine's drift falls on all of them. Quiet, the all-core memset of the
# destination (best of 5) stands beside them: the write bound.
# Usage: bench/busy_machine.sh [-r ROUNDS] [BUILD_DIR...]   (build unless told)
set -euo pipefail

rounds=3
if [ "${1:-}" = -r ]; then
  rounds=$2
  shift 2
fi
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
memset_time="${builds[0]}/memset-time"
cores=$(nproc)
work=$(mktemp -d /dev/shm/busy-machine.XXXXXX)
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2> /dev/null || true; done
  busy=()
}
trap 'stop_busy; rm -rf "$work"' EXIT

# shellcheck source=bench/random_bmp.sh
. "$(dirname "$0")/random_bmp.sh"

jobs=("640 480 3" "4000 3000 2" "6000 4000 3")
threads_tried=(default 1 2 4)
for job in "${jobs[@]}"; do
  read -r width height _ <<< "$job"
  make_bmp "$width" "$height" "$work/in-${width}x$height.bmp"
done

repeat_median_ms() {  # build threads factor input: the median that --repeat 9 prints, in ms
  local build=$1 threads=$2 factor=$3 input=$4 line
  if [ "$threads" = default ]; then
    line=$(LC_ALL=C "$build/bitmap-expand" --repeat 9 --factor "$factor" "$input" /dev/null)
  else
    line=$(LC_ALL=C OMP_NUM_THREADS=$threads "$build/bitmap-expand" --repeat 9 \
      --factor "$factor" "$input" /dev/null)
  fi
  awk '{ printf "%.3f\n", $2 / 1000 }' <<< "$line"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for machine in quiet busy; do
  if [ "$machine" = busy ]; then
    for _ in $(seq "$cores"); do
      yes > /dev/null &
      busy+=($!)
    done
  fi
  for _ in $(seq "$rounds"); do
    for b in "${!builds[@]}"; do
      for job in "${jobs[@]}"; do
        read -r width height factor <<< "$job"
        for threads in "${threads_tried[@]}"; do
          repeat_median_ms "${builds[$b]}" "$threads" "$factor" "$work/in-${width}x$height.bmp" \
            >> "$work/$machine-$b-${width}x$height-$threads"
        done
      done
    done
  done
  stop_busy
  for b in "${!builds[@]}"; do
    echo "${builds[$b]}, $machine machine ($cores processors$([ "$machine" = busy ] &&
      echo ", $cores busy processes"); median of $rounds)"
    printf '%-14s %9s %9s %9s %9s %7s %9s\n' job default 1 2 4 ratio memset
    for job in "${jobs[@]}"; do
      read -r width height factor <<< "$job"
      figures=()
      for threads in "${threads_tried[@]}"; do
        figures+=("$(median < "$work/$machine-$b-${width}x$height-$threads")")
      done
      best=$(printf '%s\n' "${figures[@]:1}" | sort -g | head -n 1)
      bound=-
      if [ "$machine" = quiet ]; then
        bound=$("$memset_time" $((factor * width * factor * height * 4)) 5 "$cores")
      fi
      printf '%-14s %9.3f %9.3f %9.3f %9.3f %7.2f %9s\n' "${width}x$height x$factor" \
        "${figures[@]}" "$(awk -v a="${figures[0]}" -v b="$best" 'BEGIN { print a / b }')" "$bound"
    done
  done
done
