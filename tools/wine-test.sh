#!/usr/bin/env bash
# Runs one test program under Wine: CTest's emulator for every Windows test.
#   tools/wine-test.sh PROGRAM.exe [ARGS...]
#
# Now and then Wine 8 cannot start a process at all: the new process finds
# the fixed address of Windows' shared user data already taken, reports
# "failed to map the shared user data: c0000018" and exits before the
# program's first instruction. Seen three times in ten full runs of the suite
# with other suites running beside it, each time in a different test. The
# program never ran, so that start says nothing about it: it is started once
# more. Any other failure is the test's own.
set -uo pipefail

wine=${QUENDRIL_WINE_BINARY:-wine}
# Wine's own errors from its memory set-up stay visible, whatever else is quiet.
export WINEDEBUG="${WINEDEBUG:--all},err+virtual"

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

run() {
  : >"$errors"
  "$wine" "$@" 2> >(tee "$errors" >&2)
  local status=$?
  wait  # for tee, so that $errors is complete
  return $status
}

run "$@"
status=$?
if [ $status -ne 0 ] && grep -q "failed to map the shared user data" "$errors"; then
  echo "wine-test: Wine could not start the process; starting it once more" >&2
  run "$@"
  status=$?
fi
exit $status
