#!/usr/bin/env bash
# Builds Quendril and its benchmark if needed, runs the benchmark under Wine
# on a virtual display and prints the figures, one line each. It measures and
# reports; it never fails because a figure is slow.
#   bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
# The preset turns the benchmark on; a folder configured without it is
# configured again.
if [ ! -f build/release/build.ninja ] ||
   ! grep -qx 'QUENDRIL_BUILD_BENCHMARK:BOOL=ON' build/release/CMakeCache.txt; then
  cmake --preset release >/dev/null
fi
if ! log=$(cmake --build --preset release \
             --target quendril quendril_minimal quendril_minimal_loads quendril_minimal_decodes \
               quendril_bench_paint quendril_bench_screen 2>&1); then
  echo "$log" >&2
  exit 1
fi

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(wine --version 2>/dev/null)"

# Its own Wine prefix, so that a test run going on in the same build folder
# (which stops its wine server when it ends) cannot cut the benchmark short.
# Always a virtual display: the benchmark clicks and reads the screen.
export WINEPREFIX=${WINEPREFIX:-$PWD/build/release/wineprefix-bench}
QUENDRIL_XVFB=1 tools/with-wine.sh build/release bash -c '
  set -e
  cd build/release/bench
  wine quendril_bench_paint.exe
  wine quendril_bench_screen.exe
'
