#!/usr/bin/env bash
# Installs, on Debian 12 or 13, whatever the build, the tests and the run
# command need and the machine lacks: the packages have the same names on
# both. Runs as root, or through sudo. git dates the zip's entries with the
# commit's time, and a checkout that has a .git is not packed without it.
set -euo pipefail

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 fonts-wine
  googletest
  xvfb xdotool imagemagick
  python3-pil python3-pefile
  git
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
