#!/usr/bin/env bash
# Runs one test program under Wine: CTest's emulator for every Windows test.
#   tools/wine-test.sh PROGRAM.exe [ARGS...]
#
# The program's output goes through a file, and this script ends when the
# program's process ends. CTest counts a test as running until the last
# writer of its output pipe is gone, and Wine's helper processes inherit the
# program's output: the first program to need a desktop starts Wine's
# desktop process (explorer.exe), which keeps the output of that program
# until the desktop has had no user for about a second. For each end-to-end
# case, whose virtual desktop is its own, that cost a second after the case
# had ended; and a unit test that happened to start the shared desktop's
# process stayed "running" for as long as other tests used that desktop,
# once until its 60 s timeout, after it had printed PASSED in under a second.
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

outputs=()
trap 'rm -f "${outputs[@]}"' EXIT

# Both streams in one file, in the order they were written, passed on as they
# come; CTest shows them as one anyway. Each start gets a file of its own,
# since what the last one started may still hold its file.
run() {
  output=$(mktemp)
  outputs+=("$output")
  "$wine" "$@" >"$output" 2>&1 </dev/null &
  local program=$!
  tail -n +1 -s 0.02 --pid="$program" -f "$output"
  wait "$program"
}

run "$@"
status=$?
if [ $status -ne 0 ] && grep -q "failed to map the shared user data" "$output"; then
  echo "wine-test: Wine could not start the process; starting it once more" >&2
  run "$@"
  status=$?
fi
exit $status
