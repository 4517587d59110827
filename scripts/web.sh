#!/usr/bin/env bash
# Builds the browser version (`scripts/web.sh`): the site, only what is served, in build/web/site/.
# `serve` serves that folder, `dist` packs it for a static host, `test` plays it in Chromium.
#
# SDL2, freetype, SDL2_ttf and SDL2_mixer are built once from Debian's source packages into a
# per-user cache outside the clone, so fresh clones (CI) reuse them; a version change rebuilds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
  echo "usage: scripts/web.sh [build] | serve [--port N] | dist | test [--shots DIR]" >&2
  exit 2
}

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

packages=(emscripten cmake ninja-build dpkg-dev fonts-dejavu-core python3-fonttools gettext librsvg2-bin brotli
  libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev
  libsdl2-dev libfreetype-dev libsdl2-ttf-dev libsdl2-mixer-dev)

# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"

# The source packages are the ones the desktop build links against, at the same versions.
sources=(libsdl2 freetype libsdl2-ttf libsdl2-mixer)
dev_of() {
  case "$1" in
    libsdl2) echo libsdl2-dev ;;
    freetype) echo libfreetype-dev ;;
    libsdl2-ttf) echo libsdl2-ttf-dev ;;
    libsdl2-mixer) echo libsdl2-mixer-dev ;;
  esac
}
source_version() { dpkg-query -W -f='${source:Version}' "$(dev_of "$1")"; }

cache_key() {
  local key="emcc$(emcc -dumpversion)"
  for s in "${sources[@]}"; do key+="-${s#lib}_$(source_version "$s")"; done
  echo "$key" | tr -c 'A-Za-z0-9._+\n-' '_'
}

# apt's own configured mirrors, as deb-src entries, in a private apt state (the system's is untouched).
private_apt() {
  local dir=$1
  mkdir -p "$dir/lists/partial" "$dir/archives/partial"
  : >"$dir/sources.list"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$dir/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: keep those that carry binary packages, and ask for their sources.
    awk 'BEGIN { RS=""; ORS="\n\n" } /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled: *no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$f" >>"$dir/sources.d.sources"
  done
  mkdir -p "$dir/parts"
  [ -f "$dir/sources.d.sources" ] && mv "$dir/sources.d.sources" "$dir/parts/src.sources"
  apt_opts=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/parts"
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache::Archives=$dir/archives" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
  apt-get "${apt_opts[@]}" update -qq
}

build_libs() {
  local prefix=$1 work=$1.work
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  echo "web: building the libraries into $prefix (once; later builds reuse them)"
  private_apt "$work/apt"
  (cd "$work" && for s in "${sources[@]}"; do apt-get "${apt_opts[@]}" source -qq "$s=$(source_version "$s")"; done)
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)
  lib() {
    local name=$1
    shift
    local src
    src=$(find "$work" -maxdepth 1 -type d -name "$name-[0-9]*" | head -1)
    emcmake cmake -S "$src" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
      { tail -30 "$work/$name.log"; exit 1; }
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
    echo "web: built $name"
  }
  lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  lib freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  # Emscripten's own SDL2 entry would ask for its port: point at the one just built.
  common+=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
  lib libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  # Our sounds are in-memory WAV: every codec off.
  lib libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
  # Header-only libraries come from Debian's own packages; a folder of links keeps the rest of
  # the host's include folder (glibc) away from the compiler.
  mkdir -p "$prefix/include"
  ln -sfn /usr/include/glm "$prefix/include/glm"
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
  ln -sfn /usr/include/CLI "$prefix/include/CLI"
  ln -sfn /usr/include/stb "$prefix/include/stb"
  rm -rf "$work"
}

libs_ready() {
  cache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/railslide
  libs=$cache_dir/web-$(cache_key)
  if [ ! -f "$libs/.complete" ]; then
    build_libs "$libs"
    touch "$libs/.complete"
    # Older versions' builds are never used again.
    find "$cache_dir" -maxdepth 1 -name 'web-*' ! -path "$libs" -exec rm -rf {} +
  fi
}

build_game() {
  # The linker's JavaScript tools need acorn, which Debian installs in the shared module folder.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  emcmake cmake --preset web -DRAILSLIDE_WEB_LIBS="$libs" >/dev/null
  cmake --build --preset web -j "$jobs"
  echo "web: built the site in $site/"
}

site=build/web/site
need_site() {
  [ -f "$site/index.html" ] || { echo "web: $site/index.html is missing; run scripts/web.sh first" >&2; exit 1; }
}

version() { sed -n 's/^project(Railslide VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt; }

# railslide-web-VERSION.tar.gz: the site, its compressed copies, and a README for static hosts.
dist() {
  need_site
  local name stage
  name=railslide-web-$(version)
  stage=build/web/dist
  rm -rf "$stage"
  mkdir -p "$stage/$name"
  cp -p "$site"/* "$stage/$name/"
  cp web/STATIC_HOSTS.md "$stage/$name/README.md"
  tar -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name -czf "build/web/$name.tar.gz" "$name"
  rm -rf "$stage"
  echo "web: wrote build/web/$name.tar.gz"
  tar -tvzf "build/web/$name.tar.gz" | awk '{ printf "%10d  %s\n", $3, $6 }'
}

serve() {
  local port=8080
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) [ $# -ge 2 ] || usage; port=$2; shift 2 ;;
      --port=*) port=${1#--port=}; shift ;;
      *) usage ;;
    esac
  done
  [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
    { echo "web: --port must be a number from 1 to 65535 (got \"$port\")" >&2; exit 2; }
  need_site
  echo "web: serving $site/ on http://127.0.0.1:$port/"
  exec python3 "$root/web/serve.py" --port "$port" --dir "$root/$site"
}

# The browser test's driver (puppeteer-core, from npm as the lock file pins it), kept beside the
# libraries and reused while the lock file is unchanged.
test_deps() {
  install_missing web chromium
  # Any node and npm will do (some machines carry their own, with npm inside nodejs).
  command -v npm >/dev/null 2>&1 || install_missing web nodejs npm
  cache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/railslide
  local lock
  lock=$(sha256sum web/test/package-lock.json | cut -c1-16)
  test_modules=$cache_dir/npm-$lock
  if [ ! -f "$test_modules/.complete" ]; then
    rm -rf "$test_modules"
    mkdir -p "$test_modules"
    cp web/test/package.json web/test/package-lock.json "$test_modules/"
    (cd "$test_modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
    touch "$test_modules/.complete"
    find "$cache_dir" -maxdepth 1 -name 'npm-*' ! -path "$test_modules" -exec rm -rf {} +
  fi
}

# Serves the build on a free port of 127.0.0.1 and drives it in headless Chromium.
browser_test() {
  test_deps
  need_site
  python3 web/test/site_test.py "$root/$site"
  dist >/dev/null
  python3 web/test/site_test.py "$root/$site" --dist "$root/build/web/railslide-web-$(version).tar.gz"
  NODE_PATH=$test_modules/node_modules node web/test/browser_test.js --dir "$root/$site" --serve "$root/web/serve.py" "$@"
  case " $* " in *" --bench "*) return ;; esac
  NODE_PATH=$test_modules/node_modules node web/test/phone_test.js --dir "$root/$site" --serve "$root/web/serve.py" "$@"
}

case "${1:-build}" in
  build) install_missing web "${packages[@]}"; libs_ready; build_game ;;
  libs) install_missing web "${packages[@]}"; libs_ready; echo "$libs" ;;
  serve) shift; serve "$@" ;;
  dist) install_missing web "${packages[@]}"; libs_ready; build_game; dist ;;
  test) shift; browser_test "$@" ;;
  *) usage ;;
esac
