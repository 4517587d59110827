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

# shellcheck source=scripts/packages.sh
source "$(dirname "$0")/packages.sh"
install_missing setup "${packages[@]}"
echo "setup: all packages present"
