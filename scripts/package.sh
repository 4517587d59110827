#!/usr/bin/env bash
# Builds the Debian package (`scripts/package.sh`), or checks it (`scripts/package.sh check`):
# lintian, then a fresh Debian 12 chroot where the package is installed with apt and played from
# its installed files alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/package

usage() {
  echo "usage: scripts/package.sh [build] | check [DEB]" >&2
  exit 2
}

need_root() {
  [ "$(id -u)" -eq 0 ] || { echo "package: $1 needs root" >&2; exit 1; }
}

# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"

build() {
  install_missing package dpkg-dev debhelper lintian librsvg2-bin
  # The build's own dependencies, as debian/control names them.
  local deps
  deps=$(dpkg-checkbuilddeps 2>&1 | sed -n 's/.*Unmet build dependencies: //p' | sed -E 's/\([^)]*\)//g')
  # shellcheck disable=SC2086
  [ -z "$deps" ] || install_missing package $deps
  # dpkg-buildpackage writes beside the source folder: build from a clean copy inside build/.
  rm -rf "$out"
  mkdir -p "$out/src"
  git ls-files -z | xargs -0 cp --parents -t "$out/src"
  (cd "$out/src" && dpkg-buildpackage -b -us -uc -j"$(jobs)") >"$out/build.log" 2>&1 ||
    { tail -40 "$out/build.log"; echo "package: the build failed; see $out/build.log" >&2; exit 1; }
  rm -rf "$out/src"
  ls "$out"/*.deb
  run_lintian "$(ls -t "$out"/railslide_*.deb | head -1)"
}

# Errors fail the build; the warnings left are listed in the README.
run_lintian() {
  install_missing package lintian
  echo "package: lintian $(basename "$1")"
  lintian --fail-on error --display-info "$1" | tee "$out/lintian.txt" || { echo "package: lintian reports errors" >&2; exit 1; }
  echo "package: lintian: $(grep -c '^E:' "$out/lintian.txt" || true) errors, $(grep -c '^W:' "$out/lintian.txt" || true) warnings"
}

jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  [ "$n" -gt 6 ] && n=6
  echo "$n"
}

# The first mirror of apt's own configuration (one-line or deb822 form).
mirror() {
  local m
  m=$(sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+bookworm[[:space:]].*/\2/p' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -1)
  if [ -z "$m" ]; then
    m=$(awk 'BEGIN { RS="" } /(^|\n)Types:[^\n]*deb/ && /(^|\n)Suites:[^\n]*bookworm([ \n]|$)/ {
          if (match($0, /URIs:[ \t]*[^ \t\n]+/)) { u = substr($0, RSTART, RLENGTH); sub(/URIs:[ \t]*/, "", u); print u; exit } }' \
      /etc/apt/sources.list.d/*.sources 2>/dev/null)
  fi
  [ -n "$m" ] || { echo "package: no Debian 12 (bookworm) mirror in apt's sources" >&2; exit 1; }
  echo "$m"
}

# A minimal Debian 12, made once and kept as a tarball; every check unpacks a fresh copy of it.
base_system() {
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/railslide
  base=$cache/bookworm-minbase.tar
  [ -f "$base" ] && return 0
  install_missing package debootstrap
  mkdir -p "$cache"
  local work=$cache/bookworm-minbase.work
  rm -rf "$work"
  echo "package: making a minimal Debian 12 in $work (once)"
  debootstrap --variant=minbase bookworm "$work" "$(mirror)" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; exit 1; }
  # apt in the chroot asks the same mirrors as this machine's.
  rm -f "$work/etc/apt/sources.list"
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$work/etc/apt/sources.list"
  cp -r /etc/apt/sources.list.d/. "$work/etc/apt/sources.list.d/"
  tar -C "$work" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$work"
}

# Everything mounted into the chroot, so the clean-up can undo it whatever happened.
mounts=()
cleanup_root() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
  [ -n "${chroot_dir:-}" ] && rm -rf --one-file-system "$chroot_dir"
}

in_root() { chroot "$chroot_dir" env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games \
  DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

check() {
  need_root "the chroot check"
  local deb=${1:-}
  if [ -z "$deb" ]; then
    deb=$(ls -t "$out"/railslide_*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || { echo "package: no package in $out; run scripts/package.sh first" >&2; exit 1; }
  fi
  [ -f "$deb" ] || { echo "package: $deb does not exist" >&2; exit 1; }
  run_lintian "$deb"

  base_system
  chroot_dir=$(mktemp -d "${XDG_CACHE_HOME:-$HOME/.cache}/railslide/check-root.XXXXXX")
  trap cleanup_root EXIT
  tar -C "$chroot_dir" -xf "$base"
  local m
  for m in proc sys dev dev/pts; do
    mkdir -p "$chroot_dir/$m"
    case $m in
      proc) mount -t proc proc "$chroot_dir/proc" ;;
      sys) mount -t sysfs sys "$chroot_dir/sys" ;;
      *) mount --bind "/$m" "$chroot_dir/$m" ;;
    esac
    mounts+=("$chroot_dir/$m")
  done
  cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
  cp "$deb" "$chroot_dir/tmp/"
  # The tree the package came from is not there: only what the package installed can be used.
  [ ! -e "$chroot_dir$root" ] || { echo "package: $root exists inside the chroot" >&2; exit 1; }

  echo "package: apt-get install ./$(basename "$deb") in a fresh Debian 12"
  in_root apt-get update -qq
  in_root sh -c "cd /tmp && apt-get install -y -qq ./$(basename "$deb")" >"$out/chroot-install.log" 2>&1 ||
    { tail -30 "$out/chroot-install.log"; exit 1; }
  in_root dpkg -L railslide >"$out/installed-files.txt"

  echo "package: /usr/games/railslide --headless --autoplay --frames 4000 --dt 0.0333"
  in_root /usr/games/railslide --headless --autoplay --frames 4000 --dt 0.0333 >"$out/chroot-play.txt" 2>"$out/chroot-play.err" ||
    { cat "$out/chroot-play.err"; exit 1; }
  grep -q '^level 1: moves [0-9]*, stars 3' "$out/chroot-play.txt" ||
    { echo "package: the installed game played no level:" >&2; cat "$out/chroot-play.txt" "$out/chroot-play.err"; exit 1; }
  ! grep -q '^\[error\]' "$out/chroot-play.err" || { cat "$out/chroot-play.err"; exit 1; }
  echo "package: played $(grep -c '^level ' "$out/chroot-play.txt") levels from the installed content"
  in_root /usr/games/railslide-levels validate /usr/share/games/railslide/levels/levels.json >/dev/null

  # The checkers are no dependency of the game: installed only now.
  in_root apt-get install -y -qq --no-install-recommends desktop-file-utils appstream man-db >>"$out/chroot-install.log" 2>&1
  in_root desktop-file-validate /usr/share/applications/org.railslide.Railslide.desktop
  in_root appstreamcli validate --no-net /usr/share/metainfo/org.railslide.Railslide.metainfo.xml
  in_root sh -c 'MANPAGER=cat MANWIDTH=80 man railslide' >"$out/chroot-man.txt"
  grep -q 'railslide - a 3-D sliding-rail puzzle game' "$out/chroot-man.txt" ||
    { echo "package: man railslide did not open the page" >&2; exit 1; }
  for page in railslide-levels railslide-save; do in_root sh -c "MANPAGER=cat man $page" >/dev/null; done
  echo "package: checked in a fresh Debian 12: installs with apt, plays, validates, man pages open"
}

case "${1:-build}" in
  build) build ;;
  base) need_root "a chroot"; base_system; echo "$base" ;;
  check) shift; check "$@" ;;
  *) usage ;;
esac
