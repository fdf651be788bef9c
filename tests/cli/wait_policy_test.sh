#!/usr/bin/env bash
# Each program named runs with OpenMP's idle threads sleeping (the runtime's spin count 0)
# where OMP_WAIT_POLICY is unset, and with the user's own policy where it is set; either way
# it does its work once. The runtime reports its settings at start-up with
# OMP_DISPLAY_ENV=verbose; the last report is the one the program runs with.
# An unknown kernel set makes each program end right after its start-up.
# Usage: wait_policy_test.sh PROGRAM...
set -uo pipefail
failures=0

last_spin_count() {  # policy-or-empty program: the spin count the program ran with
  local policy=$1 program=$2
  local -a policy_setting=(-u OMP_WAIT_POLICY)
  [ -n "$policy" ] && policy_setting=("OMP_WAIT_POLICY=$policy")
  env "${policy_setting[@]}" OMP_DISPLAY_ENV=verbose BITMAP_EXPANSION_KERNELS=neon \
    QT_QPA_PLATFORM=offscreen "$program" 2>&1 >/dev/null |
    sed -n "s/^ *GOMP_SPINCOUNT = '\([0-9]*\)'.*/\1/p" | tail -n 1
}

expect_spin_count() {  # policy-or-empty program expected
  local got
  got=$(last_spin_count "$1" "$2")
  if [ "$got" != "$3" ]; then
    echo "FAIL: $2 with OMP_WAIT_POLICY=${1:-(unset)}: spin count '$got', expected '$3'"
    failures=$((failures + 1))
  fi
}

for program in "$@"; do
  expect_spin_count "" "$program" 0
  expect_spin_count passive "$program" 0
  expect_spin_count active "$program" 30000000000
done
# The work is done once: the batch tool's help, printed by the program started again.
expand=$1
if [ "$(env -u OMP_WAIT_POLICY "$expand" --help)" != "$(OMP_WAIT_POLICY=passive "$expand" --help)" ]
then
  echo "FAIL: $expand --help prints something else when it starts itself again"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "wait policy: all checks passed"
exit $((failures > 0))
