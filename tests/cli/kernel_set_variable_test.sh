#!/usr/bin/env bash
# BITMAP_EXPANSION_KERNELS in each program named: an unknown set, or one this processor lacks,
# ends the program with one line on standard error and status 2 before it does anything else;
# a set the processor has is taken.
# Usage: kernel_set_variable_test.sh WORK_DIR PROGRAM...
set -uo pipefail
work=$1
shift
failures=0

expect_refusal() {  # program value
  local program=$1 value=$2 status
  BITMAP_EXPANSION_KERNELS=$value QT_QPA_PLATFORM=offscreen "$program" --help \
    > "$work/out" 2> "$work/err"
  status=$?
  if [ "$status" -ne 2 ] || [ "$(wc -l < "$work/err")" -ne 1 ] || [ -s "$work/out" ] ||
    ! grep -q "^$(basename "$program"): BITMAP_EXPANSION_KERNELS=$value: " "$work/err"; then
    echo "FAIL: $program with BITMAP_EXPANSION_KERNELS=$value: status $status, stderr:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work"
for program in "$@"; do
  expect_refusal "$program" neon
  expect_refusal "$program" AVX2
  for set in avx2 avx512 avx512vbmi; do
    flag=$set
    [ "$set" = avx512 ] && flag=avx512bw
    grep -qw "$flag" /proc/cpuinfo || expect_refusal "$program" "$set"
  done
done
# The batch tool takes every set the processor has.
expand=$1
for set in sse2 avx2 avx512 avx512vbmi; do
  if BITMAP_EXPANSION_KERNELS=$set "$expand" --help > /dev/null 2> "$work/err"; then
    :
  elif ! grep -q "does not have" "$work/err"; then
    echo "FAIL: BITMAP_EXPANSION_KERNELS=$set refused for another reason:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "kernel set variable: all checks passed"
exit $((failures > 0))
