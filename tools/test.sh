#!/usr/bin/env bash
# Installs what is missing, builds Quendril and its tests for Windows, and
# runs every test under Wine on a virtual display. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

# As many tests side by side as there are cores; those that show windows or
# read the screen take it one at a time.
CTEST_PARALLEL_LEVEL=$(nproc)
export CTEST_PARALLEL_LEVEL

# A workflow preset configures, builds and runs CTest in one command, so the
# whole of it runs inside the build folder's own Wine and virtual display.
run_workflow() {
  local build_dir=$1 workflow=$2
  mkdir -p "$build_dir"
  QUENDRIL_XVFB=1 tools/with-wine.sh "$build_dir" cmake --workflow --preset "$workflow"
}

# The model once more with assertions on, whatever became of the release
# build's tests: a failure there is no reason to hide one here.
failed=()
run_workflow build/release release || failed+=("release (build/release: configure, build, every test)")
run_workflow build/debug debug-model || failed+=("debug-model (build/debug: the model's tests, assertions on)")
if [ ${#failed[@]} -gt 0 ]; then
  printf 'test: failed workflow %s\n' "${failed[@]}" >&2
  exit 1
fi
