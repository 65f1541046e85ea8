#!/usr/bin/env bash
# Runs a command with a ready Wine: its own prefix, one persistent wineserver
# (a cold Wine start costs seconds, a warm one milliseconds) and an X display,
# a virtual one (Xvfb) when there is none. Everything started here is stopped
# when the command ends.
#   tools/with-wine.sh BUILD_DIR COMMAND [ARGS...]
set -euo pipefail

build_dir=$(cd "$1" && pwd)
shift

export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$build_dir/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# One run per prefix at a time: a second wine server on the same prefix
# cannot start, and stopping the server at the end would cut the other run short.
# The display and the wine server this starts do not inherit the lock: were
# this script killed, they would otherwise keep it, and every later run on the
# prefix would wait for ever.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
if ! flock -n 9; then
  echo "with-wine: waiting for another run on $WINEPREFIX" >&2
  flock 9
fi

# Debian's Wine keeps its server's sockets in /run/user/UID/wine when that
# user's runtime folder exists, as a login session makes it, and otherwise in
# a folder of its own under TMPDIR (or /tmp); XDG_RUNTIME_DIR plays no part.
# On the second way Debian 13's Wine 10 frees the string it read from the
# environment, so every Wine start aborts ("free(): invalid pointer", exit
# 134), wineboot included, whenever TMPDIR is set, to anything, and
# /run/user/UID does not exist: in a fresh minimal root, say, or a container.
# There the folder is made, private to this user, and Wine keeps its sockets
# in it as it does on a desktop, while TMPDIR keeps its meaning for the
# compiler, CMake and the tests. (Unsetting TMPDIR for Wine alone works too,
# but only if no Wine start under the command ever saw it: one that did would
# look for its server elsewhere and start a second.) Nothing is made where
# TMPDIR is unset, the folder exists, or Wine copes, as Debian 12's Wine 8
# does: there the folder would only move the sockets, out of reach of the
# next client of every Wine server already running.
runtime_dir=/run/user/$(id -u)

# Whether a Wine server started here aborts. A new, empty prefix has no
# server, so `wineserver -k` only works out where its sockets would be and
# ends; the folder that made under TMPDIR goes again. (The shell reports a
# process killed by a signal on its own standard error, hence the braces.)
wine_aborts_here() {
  local probe status=0 name=""
  probe=$(mktemp -d "$build_dir/wine-probe.XXXXXX")
  { WINEPREFIX=$probe wineserver -k >/dev/null 2>&1 9>&-; } 2>/dev/null || status=$?
  read -r name <"$probe/wineserver" 2>/dev/null || true
  case $name in
    wine-??????) rm -rf "$TMPDIR/$name" ;;
  esac
  rm -rf "$probe"
  [ "$status" -eq 134 ]
}

make_runtime_dir() {
  echo "with-wine: Wine aborts when TMPDIR is set and $runtime_dir is missing; making $runtime_dir" >&2
  if ! { [ -d /run/user ] || mkdir -m 0755 /run/user; } 2>/dev/null ||
     ! install -d -m 0700 "$runtime_dir" 2>/dev/null; then
    echo "with-wine: could not make it: make it as root" \
      "(install -d -m 0700 -o $(id -un) -g $(id -gn) $runtime_dir), or run without TMPDIR" >&2
    return 1
  fi
}

if [ -n "${TMPDIR+set}" ] && [ ! -d "$runtime_dir" ] && wine_aborts_here; then
  make_runtime_dir
fi

xvfb_pid=""
own_server=""
cleanup() {
  if [ -n "$own_server" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" >/dev/null 2>&1 || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A bare X server has no resource database, and then Xlib reads
# ~/.Xdefaults and ~/.Xdefaults-HOST again on every lookup; Wine's X driver
# looks up its font settings each time a device context is restored, which
# GDI+ does several times in every DrawImage. Any resource file ends that.
use_resource_file() {
  if [ -z "${XENVIRONMENT:-}" ]; then
    export XENVIRONMENT=$build_dir/xresources
    [ -f "$XENVIRONMENT" ] || printf 'quendril.unused: 0\n' >"$XENVIRONMENT"
  fi
}

# Xvfb picks the display number itself and writes it out once it accepts
# connections. Picking a free-looking number here and then starting Xvfb on it
# races another run doing the same: the loser's Xvfb exits, the loser finds the
# winner's socket and runs its tests on the winner's display, and when the
# winner's run ends and stops that display, the loser's test processes lose it.
start_xvfb() {
  local number_file n=""
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 9>&- &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    read -r n <"$number_file" && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  if [ -z "$n" ]; then
    echo "with-wine: could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$n"
  use_resource_file
}

if [ -z "${DISPLAY:-}" ] || [ -n "${QUENDRIL_XVFB:-}" ]; then
  start_xvfb
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "with-wine: creating the Wine prefix $WINEPREFIX" >&2
  wineboot -i >/dev/null 2>&1 9>&-
  wineserver -w
fi
# A server that is already running serves programs started outside this
# script (wineserver exits with 2 when it finds one): use it, and leave it and
# its programs running at the end.
server_status=0
wineserver -p >/dev/null 2>&1 9>&- || server_status=$?
case $server_status in
  0) own_server=1 ;;
  2) ;;
  *) echo "with-wine: could not start wineserver" >&2; exit 1 ;;
esac
# Wine's own fonts (Debian's fonts-wine): Marlett draws a caption's buttons,
# and Tahoma is the dialogs' "MS Shell Dlg". Wine 10 loads them from where
# Debian puts them and lists them in the prefix's registry. Debian 12's
# Wine 8 looks elsewhere and finds none, so the caption it draws on a virtual
# desktop shows its buttons as the letters "0 1 r" and a dialog's text falls
# back to another face. Naming their folder as one of the prefix's own font
# folders has Wine 8 load and list them just as Wine 10 does. A prefix whose
# registry lists them already (under Wine 10, or set up so before) is left
# alone, and so is one whose font folders name it already: this costs nothing
# after the first run in a prefix.
wine_fonts=/usr/share/wine/fonts
wine_fonts_named() {
  grep -q '^"Marlett (TrueType)"=' "$WINEPREFIX/system.reg" ||
    awk '/^\[/ { fonts = ($1 == "[Software\\\\Wine\\\\Fonts]") }
         fonts && /^"Path"=/ && index($0, "\\\\wine\\\\fonts") { found = 1 }
         END { exit !found }' "$WINEPREFIX/user.reg"
}
if [ -f "$wine_fonts/marlett.ttf" ] && ! wine_fonts_named; then
  echo "with-wine: adding Wine's own fonts to the Wine prefix" >&2
  wine reg add 'HKCU\Software\Wine\Fonts' /v Path /d "$(winepath -w "$wine_fonts")" /f \
    >/dev/null 2>&1 || true
fi
# The first process in a prefix pays for loading; the tests should not.
#
# A process that crashes ends at once, with Wine's one-line report of the
# fault. Wine's default starts winedbg on it, and winedbg attaches, keeps the
# crashed process and the output pipe it inherited open, and never returns:
# CTest then waits for the test's output until the timeout, long after the
# test's work has ended.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
  /v Debugger /d '' /f >/dev/null 2>&1 || true
# The unit tests' windows are Wine's own rather than a window manager's:
# Wine waits 2 s for a window manager each time it hides a window left to
# one, and none answers on a bare X server. The shell's tests make and
# destroy a main window in every case; the model's and the scene's close a
# message box.
for program in shell_test.exe model_test.exe scene_test.exe; do
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\X11 Driver" \
    /v Managed /d N /f >/dev/null 2>&1 || true
done

"$@"
