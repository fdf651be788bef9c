#!/usr/bin/env bash
# Runs bitmap-expand over every file of the given folders (and any files given) under a
# memory limit and a time limit, as a viewer meets whatever people download. Each run must
# end with exit status 0 and an output file beginning "BM", or exit status 1 and a message
# "bitmap-expand: ..."; a signal, a timeout or anything else is reported, and makes the
# script exit 1.
#
#   scripts/hostile-run.sh [--program PATH] [--memory-mb N] [--seconds S] [--factor 2|3]
#                          [--quiet] FOLDER|FILE...
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

program=build/bitmap-expand
memory_mb=1024
seconds=20
factor=2
quiet=false
inputs=()
while [ $# -gt 0 ]; do
  case $1 in
    --program) program=$2; shift 2 ;;
    --memory-mb) memory_mb=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --factor) factor=$2; shift 2 ;;
    --quiet) quiet=true; shift ;;
    -h | --help) sed -n '2,9p' "$0"; exit 0 ;;
    *) inputs+=("$1"); shift ;;
  esac
done
if [ ${#inputs[@]} -eq 0 ] || [ ! -x "$program" ]; then
  sed -n '8,9p' "$0" >&2
  [ -x "$program" ] || echo "no program at $program" >&2
  exit 2
fi

files=()
for input in "${inputs[@]}"; do
  if [ -d "$input" ]; then
    while IFS= read -r -d '' file; do files+=("$file"); done \
      < <(find "$input" -maxdepth 1 -type f -print0 | sort -z)
  else
    files+=("$input")
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pictures=0
errors=0
faults=0
for file in "${files[@]}"; do
  output="$scratch/out.bmp"
  rm -f "$output"
  start=$(date +%s%N)
  # The limit applies to the program alone; timeout sends TERM, then KILL 2 s later.
  (
    ulimit -v $((memory_mb * 1024))
    exec timeout -k 2 "$seconds" "$program" --factor "$factor" "$file" "$output"
  ) >"$scratch/stdout" 2>"$scratch/stderr"
  status=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  elapsed=$((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000)))
  message=$(head -c 300 "$scratch/stderr" | head -n 1)
  verdict=""
  if [ $status -eq 0 ] && [ "$(head -c 2 "$output" 2>/dev/null)" = "BM" ]; then
    pictures=$((pictures + 1))
    $quiet || printf 'picture  %6ss  %s\n' "$elapsed" "$file"
  elif [ $status -eq 1 ] && [[ $message == "bitmap-expand: "?* ]]; then
    errors=$((errors + 1))
    $quiet || printf 'error    %6ss  %s: %s\n' "$elapsed" "$file" "${message#bitmap-expand: }"
  elif [ $status -eq 124 ] || [ $status -eq 137 ]; then
    verdict="TIMEOUT after ${seconds}s"
  elif [ $status -gt 128 ]; then
    verdict="SIGNAL $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null))"
  else
    verdict="exit status $status, message \"$message\""
  fi
  if [ -n "$verdict" ]; then
    faults=$((faults + 1))
    printf 'FAULT    %6ss  %s: %s\n' "$elapsed" "$file" "$verdict"
  fi
done
echo "${#files[@]} files under ${memory_mb} MB and ${seconds}s: $pictures pictures," \
  "$errors clear errors, $faults faults"
[ $faults -eq 0 ]
