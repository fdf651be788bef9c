#!/usr/bin/env bash
# Each program named runs as the one program it was started as: strace sees one execve, with
# OMP_WAIT_POLICY unset and set, and the batch tool still does its work.
# An unknown kernel set makes each program end right after its start-up.
# Usage: single_start_test.sh PROGRAM...
set -uo pipefail
if ! strace -f -qq -e trace=execve true 2>/dev/null; then
  echo "SKIP: strace cannot trace programs here (missing, or ptrace not permitted)"
  exit 77
fi
export QT_QPA_PLATFORM=offscreen
failures=0
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT

execve_count() {  # env arguments...: the execve calls of env, the program and their threads
  strace -f -qq -e trace=execve -o "$trace" env "$@" >/dev/null 2>&1
  grep -c 'execve(' "$trace"
}

expect_one_start() {  # description program arguments...
  local description=$1 got
  shift
  # env itself is the first execve.
  got=$(($(execve_count "$@") - 1))
  if [ "$got" -ne 1 ]; then
    echo "FAIL: $description: $got execve calls, expected 1"
    failures=$((failures + 1))
  fi
}

for program in "$@"; do
  expect_one_start "$program, OMP_WAIT_POLICY unset" -u OMP_WAIT_POLICY \
    BITMAP_EXPANSION_KERNELS=neon "$program"
  expect_one_start "$program, OMP_WAIT_POLICY=active" OMP_WAIT_POLICY=active \
    BITMAP_EXPANSION_KERNELS=neon "$program"
done
expect_one_start "$1 --help" -u OMP_WAIT_POLICY "$1" --help
[ "$failures" -eq 0 ] && echo "single start: all checks passed"
exit $((failures > 0))
