#!/usr/bin/env bash
# Rebuilds content/levels/levels.json: the 16 starter levels stay as they are (saves refer to
# levels by index), then five chapters and the end of the first come from railslide-levels
# generate. The same tool build gives the same file, byte for byte.
# Usage: scripts/make_levels.sh [path/to/railslide-levels]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/release/tools/levels/railslide-levels}
file=$root/content/levels/levels.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One chapter a line: what it brings, then the generate arguments. Each chapter's levels come
# out in rising score; every chapter starts on the first track, after one that ends on the last.
chapters=(
  "--size 5x6 --gold 1 --optimum 15-19 --ground 2 --count 4 --seed 101 --budget 100000"
  "--size 6x6 --gold 1 --optimum 14-24 --ground 4 --count 20 --seed 102 --budget 150000"
  "--size 6x7 --gold 3 --optimum 16-26 --ground 4 --count 20 --seed 103 --budget 150000"
  "--size 6x7 --tunnel --optimum 16-28 --ground 2 --count 20 --seed 104 --budget 150000"
  "--size 7x7 --tunnel --gold 2 --optimum 20-30 --ground 2 --count 20 --seed 105 --budget 150000"
  "--size 7x7 --tunnel --gold 3 --optimum 26-35 --count 20 --seed 106 --budget 250000"
)

# The starter levels: everything up to the end of the 16th level object.
# The 16th ends the file in the 16-level file and not in this one: one trailing comma either way.
awk '/"maxMoves"/ { n++ } n == 17 { exit } /^]}$/ { exit } { print }' "$file" |
  sed '$ s/},$/}/; $ s/}$/},/' >"$work/all"
last=$((${#chapters[@]} - 1))
for i in "${!chapters[@]}"; do
  # shellcheck disable=SC2086
  "$tool" generate ${chapters[$i]} >"$work/chapter" 2>"$work/table" || { cat "$work/table" >&2; exit 1; }
  sed '1d;$d' "$work/chapter" >"$work/body"
  [ "$i" -lt "$last" ] && sed -i '$ s/}$/},/' "$work/body"
  cat "$work/body" >>"$work/all"
  echo "chapter $((i + 1)): $(tail -n 1 "$work/table")"
done
echo "]}" >>"$work/all"
mv "$work/all" "$file"
