#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the prefix, and plays from it: the installed game
# reads only what was installed, never the source or build tree it came from.
set -euo pipefail
build=$1 source=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
unset RAILSLIDE_CONTENT_DIR

cmake --install "$build" --prefix "$dir/first" >"$dir/install.log"
mv "$dir/first" "$dir/prefix"
p=$dir/prefix
for f in bin/railslide bin/railslide-levels bin/railslide-save \
  share/railslide/levels/levels.json share/railslide/icon.png \
  share/applications/org.railslide.Railslide.desktop share/metainfo/org.railslide.Railslide.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.railslide.Railslide.svg \
  share/icons/hicolor/48x48/apps/org.railslide.Railslide.png share/icons/hicolor/512x512/apps/org.railslide.Railslide.png \
  share/man/man6/railslide.6 share/man/man6/railslide-levels.6 share/man/man6/railslide-save.6 \
  share/doc/railslide/LICENSE share/doc/railslide/NOTICES; do
  [ -e "$p/$f" ] || { echo "not installed: $f"; find "$p" -type f | sed "s|$p/||" | sort; exit 1; }
done
# Each PNG is the size its folder names.
for png in "$p"/share/icons/hicolor/*x*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
  [ "$got" = "$size" ] || { echo "$png is $got, not $size"; exit 1; }
done

# From another working folder, so nothing is found relative to it either.
cd "$dir"
"$p/bin/railslide" --headless --autoplay --frames 700 --dt 0.0333 --seed 5 --data-dir "$dir/data" >"$dir/out" 2>"$dir/err" ||
  { echo "the installed game failed:"; cat "$dir/err"; exit 1; }
grep -q '^level 1: moves [0-9]*, stars 3' "$dir/out" || { echo "no level played:"; cat "$dir/out" "$dir/err"; exit 1; }
# Content beside the program comes first: a stale override does not hide it.
RAILSLIDE_CONTENT_DIR=$dir/nowhere "$p/bin/railslide" --headless --frames 5 --data-dir "$dir/data" 2>"$dir/err" ||
  { echo "a stale RAILSLIDE_CONTENT_DIR hid the installed content:"; cat "$dir/err"; exit 1; }
# With the source tree (and the build tree inside it) hidden, as if moved away: where a private
# mount namespace can be had (root), a tmpfs covers it for this one run.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount -t tmpfs none "$1" && [ ! -e "$1/CMakeLists.txt" ] &&
    "$2/bin/railslide" --headless --autoplay --frames 700 --dt 0.0333 --seed 5 --data-dir "$3"' \
    sh "$source" "$p" "$dir/data-hidden" >"$dir/out" 2>"$dir/err" ||
    { echo "with the source tree hidden the installed game failed:"; cat "$dir/err"; exit 1; }
  grep -q '^level 1: moves [0-9]*, stars 3' "$dir/out" || { echo "no level played with the source tree hidden"; exit 1; }
else
  echo "install: no private mount namespace here (not root); the source tree stayed in view"
fi
"$p/bin/railslide-levels" validate "$p/share/railslide/levels/levels.json" >/dev/null

# Without its content the game names every place it looked, and exits 1.
mv "$p/share/railslide" "$dir/content"
set +e
"$p/bin/railslide" --headless --frames 1 --data-dir "$dir/data" 2>"$dir/err"
code=$?
set -e
[ $code -eq 1 ] || { echo "without content: exit $code, expected 1"; exit 1; }
grep -qF "$p/share/railslide" "$dir/err" && grep -qF 'RAILSLIDE_CONTENT_DIR' "$dir/err" ||
  { echo "without content the error should name where it looked:"; cat "$dir/err"; exit 1; }
# The override finds it where it was moved.
RAILSLIDE_CONTENT_DIR=$dir/content "$p/bin/railslide" --headless --frames 5 --data-dir "$dir/data" 2>"$dir/err" ||
  { echo "RAILSLIDE_CONTENT_DIR was not used:"; cat "$dir/err"; exit 1; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$p/share/applications/org.railslide.Railslide.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$p/share/metainfo/org.railslide.Railslide.metainfo.xml" >"$dir/as" ||
    { cat "$dir/as"; exit 1; }
fi
echo "install: $(find "$p" -type f | wc -l) files; the moved prefix plays"
