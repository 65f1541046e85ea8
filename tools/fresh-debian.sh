#!/usr/bin/env bash
# Checks the README's two commands on a fresh, minimal Debian 12 or 13.
#
#   tools/fresh-debian.sh [--tmpdir DIR] RELEASE [ROOT]
#
# RELEASE is bookworm (Debian 12) or trixie (Debian 13). Run it as root on a
# Debian machine with debootstrap installed. It makes a new minimal root in
# ROOT (default /var/tmp/quendril-fresh-RELEASE; an old root there that this
# script made is removed first) with `debootstrap --variant=minbase`, from the
# Debian mirror that this machine's apt already uses, and gives it that
# mirror's apt sources for RELEASE. It mounts /proc, /sys, /dev, /dev/pts, a
# /dev/shm and a /tmp of its own into the root, clones this project's current
# commit (committed work only) into /root/quendril there, and runs as root in
# the root, one after the other:
#
#   bash tools/run.sh     (no display: it saves a screenshot and stops)
#   bash tools/test.sh
#
# For each it reports how long it took, how many packages it installed and
# how much apt downloaded; each one's whole output is kept in ROOT/root. The
# root stays for a look afterwards; what was mounted into it is unmounted on
# every exit, in reverse order. A command that fails makes the script fail,
# after the other one has run too.
#
# With --tmpdir, everything runs in the root with TMPDIR=DIR, a folder made
# there (owned by root, mode 0700) once /tmp is mounted: a machine whose users
# keep their temporary files apart, as many do. Without it TMPDIR is unset.
#
# It takes ten minutes or more and downloads about half a gigabyte: CI does
# not run it.
set -euo pipefail

usage() { echo "usage: $0 [--tmpdir DIR] bookworm|trixie [ROOT]" >&2; exit 2; }
say() { echo "fresh-debian: $*" >&2; }

tmpdir=""
if [ "${1:-}" = --tmpdir ]; then
  [ $# -ge 2 ] || usage
  tmpdir=$2
  shift 2
  case $tmpdir in
    /*) ;;
    *) say "--tmpdir takes a folder's absolute path inside the root"; exit 2 ;;
  esac
fi
[ $# -ge 1 ] && [ $# -le 2 ] || usage
release=$1
case $release in
  bookworm | trixie) ;;
  *) usage ;;
esac
root=${2:-/var/tmp/quendril-fresh-$release}
[ "$(id -u)" -eq 0 ] || { say "run it as root"; exit 2; }
command -v debootstrap >/dev/null || { say "debootstrap is missing: apt-get install debootstrap"; exit 2; }

project=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$project" rev-parse HEAD)
if [ -n "$(git -C "$project" status --porcelain --untracked-files=no)" ]; then
  say "the work tree has changes that are not committed; the root gets commit $commit without them"
fi

# ---- The mirror this machine's apt uses ----

# The host's own release, whose name its apt sources carry in their suites
# (bookworm, bookworm-updates, bookworm-security).
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$host_release" ] || { say "cannot tell this machine's Debian release"; exit 2; }

# Prints this machine's Debian sources as deb822 stanzas with RELEASE in place
# of the host's release: the same mirrors, components and keys. Other
# archives (a vendor's, a PPA) are left out, since the new root has none of
# their keys.
debian_sources() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v host="$host_release" -v target="$release" '
    function ours(suite) { return suite == host || index(suite, host "-") == 1 }
    function renamed(suite) { return target substr(suite, length(host) + 1) }
    function flush(   n, s, i, out) {
      if (deb && enabled && uris != "" && suites != "") {
        n = split(suites, s, /[ \t]+/)
        out = ""
        for (i = 1; i <= n; i++) if (ours(s[i])) out = out (out == "" ? "" : " ") renamed(s[i])
        if (out != "") {
          printf "Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, out, components
          if (signed != "") printf "Signed-By: %s\n", signed
          printf "\n"
        }
      }
      deb = 0; enabled = 1; uris = suites = components = signed = ""
    }
    BEGIN { enabled = 1 }
    FILENAME ~ /\.sources$/ {
      if (FILENAME != current) { flush(); current = FILENAME }
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^#/) next
      key = tolower($1); sub(/^[^:]*:[ \t]*/, "")
      if (key == "types:") deb = ($0 ~ /(^|[ \t])deb([ \t]|$)/)
      else if (key == "uris:") uris = $0
      else if (key == "suites:") suites = $0
      else if (key == "components:") components = $0
      else if (key == "signed-by:") signed = $0
      else if (key == "enabled:") enabled = (tolower($0) != "no")
      next
    }
    {
      if (current != "") { flush(); current = "" }
      if ($1 != "deb") next
      i = 2
      if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      if (!ours($(i + 1))) next
      comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
      printf "Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n\n", $i, renamed($(i + 1)), comps
    }
    END { flush() }
  ' "${files[@]}"
}

sources=$(debian_sources)
# debootstrap takes the mirror of the release itself (not -updates or -security).
mirror=$(printf '%s\n' "$sources" | awk -v r="$release" '
  /^URIs:/ { uri = $2 }
  /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == r) { print uri; exit } }')
[ -n "$mirror" ] || { say "no Debian mirror for $host_release found in apt's sources"; exit 2; }

# ---- The root, and what is mounted into it ----

mounted=()
# Every process still running in the root was started there by this run
# (the root is new): end those, then unmount in reverse order.
cleanup() {
  local status=$? pid i
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    local left=0
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ]; then
        kill -KILL "$pid" 2>/dev/null || true
        left=1
      fi
    done
    [ "$left" -eq 1 ] || break
    sleep 0.5
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" ||
      say "could not unmount ${mounted[$i]}"
  done
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in() {
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

if [ -e "$root" ]; then
  [ -f "$root/.quendril-fresh-root" ] ||
    { say "$root exists and was not made by this script; give another ROOT"; exit 2; }
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    say "something is still mounted below $root"; exit 2
  fi
  say "removing the old root $root"
  rm -rf --one-file-system "$root"
fi
mkdir -p "$root"
root=$(cd "$root" && pwd -P)
touch "$root/.quendril-fresh-root"

started=$(date +%s)
say "making a minimal $release root in $root from $mirror"
debootstrap --variant=minbase "$release" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log" >&2; say "debootstrap failed (see $root.debootstrap.log)"; exit 1; }
bootstrap_seconds=$(($(date +%s) - started))
mv "$root.debootstrap.log" "$root/root/debootstrap.log"

rm -f "$root/etc/apt/sources.list"
printf '%s\n' "$sources" >"$root/etc/apt/sources.list.d/debian.sources"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs -o mode=1777 shm
mount_in /tmp -t tmpfs -o mode=1777 tmp
[ -z "$tmpdir" ] || install -d -m 0700 "$root$tmpdir"

git clone -q --no-checkout "$project" "$root/root/quendril"
git -C "$root/root/quendril" checkout -q --detach "$commit"

# ---- The two commands ----

root_environment=(HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
[ -z "$tmpdir" ] || root_environment+=(TMPDIR="$tmpdir")
in_root() {
  chroot "$root" /usr/bin/env -i "${root_environment[@]}" "$@"
}
installed_packages() {
  in_root dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii' || true
}
# What apt has downloaded into its cache so far, in bytes (apt keeps every
# package it fetched there).
downloaded_bytes() {
  du -sb "$root/var/cache/apt/archives" | cut -f1
}

results=()
failed=0
run_command() {
  local name=$1 command=$2 log=$root/root/$1.log before_p before_bytes start seconds status=0
  before_p=$(installed_packages)
  before_bytes=$(downloaded_bytes)
  say "running '$command' in the root (output in $log)"
  start=$(date +%s.%N)
  in_root bash -c "cd /root/quendril && $command" 2>&1 | tee "$log" || status=$?
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  local packages=$(($(installed_packages) - before_p))
  # In MB as apt counts them (10^6 bytes).
  local mb=$(((($(downloaded_bytes) - before_bytes) + 500000) / 1000000))
  [ "$status" -eq 0 ] || failed=1
  results+=("$(printf '%-18s exit %d, %6.1f s (%.1f min), %d packages installed, %d MB downloaded' \
    "$command" "$status" "$seconds" "$(awk -v s="$seconds" 'BEGIN { print s / 60 }')" "$packages" "$mb")")
}

run_command run "bash tools/run.sh"
run_command test "bash tools/test.sh"

echo
echo "fresh-debian: $release ($(. "$root/etc/os-release" && echo "$PRETTY_NAME")), commit $commit"
echo "  date $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, mirror $mirror"
echo "  TMPDIR ${tmpdir:-unset}"
echo "  $(in_root wine --version 2>/dev/null || echo "no wine"), $(in_root x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -n 1), $(in_root cmake --version 2>/dev/null | head -n 1)"
echo "  debootstrap: ${bootstrap_seconds} s"
for r in "${results[@]}"; do
  echo "  $r"
done
echo "  screenshot: $root/root/quendril/build/quendril-screenshot.png"
failures=$(sed -n '/The following tests FAILED/,/^Errors while running/p' "$root/root/test.log" 2>/dev/null || true)
[ -z "$failures" ] || printf '%s\n' "$failures"
exit $failed
