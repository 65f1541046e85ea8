#!/usr/bin/env bash
# Installs what is missing, builds Quendril if needed and opens it in a window.
# Without a display it runs on a virtual one, saves a screenshot and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quendril >/dev/null

# The program loads its pictures from its working directory; the build puts
# them beside the exe.
app_dir=build/release/app

if [ -n "${DISPLAY:-}" ]; then
  tools/with-wine.sh build/release bash -c "cd '$app_dir' && wine quendril.exe"
  exit $?
fi

shot=${QUENDRIL_SCREENSHOT:-$PWD/build/quendril-screenshot.png}
tools/with-wine.sh build/release bash -c '
  set -euo pipefail
  cd "$1"
  wine quendril.exe & pid=$!
  for _ in $(seq 1 200); do
    wid=$(xdotool search --onlyvisible --name "^Quendril$" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.05
  done
  [ -n "$wid" ] || { echo "run: the window did not appear" >&2; exit 1; }
  sleep 0.5   # let the first paint reach the virtual screen
  import -window "$wid" "$2"
  wine taskkill /f /im quendril.exe >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' run "$app_dir" "$shot"
echo "No display: Quendril ran on a virtual one; screenshot saved to $shot"
