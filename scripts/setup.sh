#!/usr/bin/env bash
# Installs the Debian packages Railslide needs to build, test and play; only what is missing.
set -euo pipefail

# Everything scripts/test.sh calls, too: git for the format check's file list, the web build's
# own packages come from scripts/web.sh.
packages=(
  git cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libfontconfig-dev
  libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev
  fonts-dejavu-core gettext librsvg2-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  xvfb xauth xdotool libgl1-mesa-dri libegl-mesa0 libegl1 libgles2
  # What the tests read the installed files with: the window's properties, the man pages, the
  # desktop entry and the metainfo.
  x11-utils man-db desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    echo "setup: run this script as root, or install them with apt-get" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
