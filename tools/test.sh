#!/usr/bin/env bash
# Installs what is missing, builds Quendril and its tests for Windows, and
# runs every test under Wine on a virtual display. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset release
cmake --build --preset release
QUENDRIL_XVFB=1 tools/with-wine.sh build/release \
  ctest --preset release --parallel "$(nproc)"

# The model once more with assertions on.
cmake --preset debug >/dev/null
cmake --build --preset debug --target model_test
QUENDRIL_XVFB=1 tools/with-wine.sh build/debug \
  ctest --preset debug --label-regex model --parallel "$(nproc)"
