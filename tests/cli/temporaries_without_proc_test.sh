#!/usr/bin/env bash
# SIGTERM during --output-dir where unnamed files cannot be named (no /proc, as on some
# network and FUSE file systems), so that every store writes a hidden temporary: whatever
# the moment, no hidden file stays behind. Run in a mount namespace whose /proc is hidden;
# skipped (77) where the system gives no such namespace.
#   temporaries_without_proc_test.sh PROGRAM
set -uo pipefail
program=$1
rounds=6
inputs=2000

if ! unshare --mount --propagation private sh -c 'mount -t tmpfs none /proc' 2> /dev/null; then
  echo "SKIP: no mount namespace here (unshare --mount needs CAP_SYS_ADMIN)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/in"
# A 64 x 64 BMP of 24 bits, its pixels random, copied under many names.
{
  printf 'BM\x36\x30\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x40\0\0\0\x40\0\0\0\x01\0\x18\0'
  printf '\0\0\0\0\0\x30\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
  head -c 12288 /dev/urandom
} > "$scratch/seed.bmp"
names=()
for i in $(seq 1 "$inputs"); do names+=("$scratch/in/p$i.bmp"); done
tee "${names[@]}" < "$scratch/seed.bmp" > /dev/null

failures=0
interrupted=0
for round in $(seq 1 "$rounds"); do
  out="$scratch/out$round"
  mkdir "$out"
  # Half the rounds replace earlier outputs (stores that sync before they rename).
  if ((round % 2 == 0)); then cp "$scratch"/out$((round - 1))/*.bmp "$out"/ 2> /dev/null; fi
  touch "$scratch/mark"
  unshare --mount --propagation private sh -c \
    'mount -t tmpfs none /proc && exec "$0" --factor 3 --output-dir "$1" "$2"/*.bmp' \
    "$program" "$out" "$scratch/in" > /dev/null 2>&1 &
  pid=$!
  # Some stores done, others in flight.
  for _ in $(seq 1 2000); do
    (($(find "$out" -name 'p*.bmp' -newer "$scratch/mark" | head -20 | wc -l) >= 20)) && break
    sleep 0.005
  done
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  ((status == 143)) && interrupted=$((interrupted + 1))
  left=$(find "$out" -name '.*' | wc -l)
  if ((left != 0)); then
    echo "FAIL: round $round: $left hidden files left:"
    find "$out" -name '.*' | head -5
    failures=$((failures + 1))
  fi
done
if ((interrupted == 0)); then
  echo "FAIL: no round was ended by SIGTERM part way; the test proved nothing"
  failures=$((failures + 1))
fi
echo "$interrupted of $rounds rounds ended by SIGTERM part way"
((failures == 0))
