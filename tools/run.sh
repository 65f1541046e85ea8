#!/usr/bin/env bash
# Installs what is missing, builds Quendril if needed and opens it in a window.
# Without a display it runs on a virtual one, saves a screenshot and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "run: $*" >&2; }

tools/install-deps.sh

# A first run configures and compiles everything Quendril needs, which takes a
# while: let CMake and Ninja show how far they are, and their errors.
if [ ! -f build/release/build.ninja ]; then
  say "configuring the release build in build/release"
  cmake --preset release || { say "configuring failed, see above"; exit 1; }
fi
say "building Quendril"
cmake --build --preset release --target quendril || { say "the build failed, see above"; exit 1; }

# The program loads its pictures from its working directory; the build puts
# them beside the exe.
app_dir=build/release/app

if [ -n "${DISPLAY:-}" ]; then
  say "opening Quendril on $DISPLAY; the command ends when its window is closed"
  tools/with-wine.sh build/release bash -c "cd '$app_dir' && wine quendril.exe"
  exit $?
fi

say "no display: running Quendril on a virtual one for a screenshot"
shot=${QUENDRIL_SCREENSHOT:-$PWD/build/quendril-screenshot.png}
# A bare X server has no window manager, so a window on it has no caption or
# frame. Quendril runs on a Wine virtual desktop of this run's own, where Wine
# draws them as the end-to-end suite sees them, and the screenshot is its whole
# window. The X server is this run's own too, so a Quendril with a window on it
# is the one started here, and only that process is ended (Wine ends a process
# on SIGTERM): other programs in the same Wine prefix keep running. The
# desktop closes by itself once nothing runs on it, and the launcher returns.
tools/with-wine.sh build/release bash -c '
  set -euo pipefail
  cd "$1"
  # The process behind any window on this display that is a Quendril: its
  # main window, or the box it shows when its board picture is missing.
  quendril_pid() {
    local w p
    for w in $(xdotool search --name . 2>/dev/null || true); do
      p=$(xdotool getwindowpid "$w" 2>/dev/null) || continue
      if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = quendril.exe ]; then
        echo "$p"
        return
      fi
    done
  }
  wine explorer "/desktop=quendril-run-$$,1024x768" quendril.exe & launcher=$!
  wid=""
  for _ in $(seq 1 200); do
    wid=$(xdotool search --onlyvisible --name "^Quendril$" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.05
  done
  if [ -n "$wid" ]; then
    sleep 0.5   # let the first paint reach the virtual screen
    import -window "$wid" "$2"
  fi
  pid=$(quendril_pid)
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  for _ in $(seq 1 100); do
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$wid" ] || { echo "run: the window did not appear" >&2; exit 1; }
' run "$app_dir" "$shot"
echo "No display: Quendril ran on a virtual one; screenshot of its whole window saved to $shot"
