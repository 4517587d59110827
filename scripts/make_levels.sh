#!/usr/bin/env bash
# Rebuilds content/levels/levels.json. First the levels as they first shipped (the 16 starter
# levels of content/levels/starters.json, then six chapters from railslide-levels generate);
# saves made then name levels by those places, which become the levels' ids. Then
# railslide-levels arrange replaces the levels that teach nothing (the greedy player solves them,
# a twin route, too few rail slides for their chapter) with spares made for that chapter, each
# taking the id of the level it replaces, and orders every chapter by optimum. Chapters made
# later follow with new ids, so the levels before them keep theirs. The same tool build gives the
# same file, byte for byte.
# Usage: scripts/make_levels.sh [path/to/railslide-levels]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/release/tools/levels/railslide-levels}
file=$root/content/levels/levels.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One chapter a line: what it brings, then the generate arguments. Each first chapter starts on
# the first track, after one that ends on the last. Never change these: they are the first order.
chapters=(
  "--size 5x6 --gold 1 --optimum 15-19 --ground 2 --count 4 --seed 101 --budget 100000"
  "--size 6x6 --gold 1 --optimum 14-24 --ground 4 --count 20 --seed 102 --budget 150000"
  "--size 6x7 --gold 3 --optimum 16-26 --ground 4 --count 20 --seed 103 --budget 150000"
  "--size 6x7 --tunnel --optimum 16-28 --ground 2 --count 20 --seed 104 --budget 150000"
  "--size 7x7 --tunnel --gold 2 --optimum 20-30 --ground 2 --count 20 --seed 105 --budget 150000"
  "--size 7x7 --tunnel --gold 3 --optimum 26-35 --count 20 --seed 106 --budget 250000"
)
# Spares per chapter above: the same kind of board, with no greedy win, no twin route and the
# rail slides the chapter asks where it is played (4 from the second chapter, one more each
# chapter after).
spares=(
  "--size 5x5 --optimum 9-14 --ground 3 --count 4 --seed 201 --budget 100000 --no-greedy"
  "--size 6x6 --gold 1 --optimum 14-24 --ground 4 --count 3 --seed 202 --budget 150000 --no-greedy --min-rails 4"
  "--size 6x7 --gold 3 --optimum 16-26 --ground 4 --count 8 --seed 203 --budget 150000 --no-greedy --min-rails 6"
  "--size 6x7 --tunnel --optimum 16-28 --ground 2 --count 6 --seed 204 --budget 150000 --no-greedy --min-rails 6"
  "--size 7x7 --tunnel --gold 2 --optimum 20-30 --ground 2 --count 9 --seed 205 --budget 150000 --no-greedy --min-rails 7"
  "--size 7x7 --tunnel --gold 3 --optimum 26-35 --count 8 --seed 206 --budget 250000 --no-greedy --min-rails 8"
)

# Joins level files into one: the lines between each file's first and last.
join() {
  local out=$1
  shift
  echo '{"levels": [' >"$out"
  local first=1
  for part in "$@"; do
    [ "$first" = 1 ] || sed -i '$ s/}$/},/' "$out"
    sed '1d;$d' "$part" >>"$out"
    first=0
  done
  echo "]}" >>"$out"
}

generate() {
  # shellcheck disable=SC2086
  "$tool" generate $2 >"$1" 2>"$work/table" || { cat "$work/table" >&2; exit 1; }
  echo "$(basename "$1"): $(tail -n 1 "$work/table")"
}

parts=("$root/content/levels/starters.json")
spare_files=()
for i in "${!chapters[@]}"; do
  generate "$work/chapter$i.json" "${chapters[$i]}"
  parts+=("$work/chapter$i.json")
  generate "$work/spares$i.json" "${spares[$i]}"
  spare_files+=("$work/spares$i.json")
done
join "$work/first.json" "${parts[@]}"
# Chapters added after the first six shipped, one a line, each given new ids after the last. The
# 8 x 8 chapter was made with the search that keeps every state, its budget counting those.
added=(
  "--size 8x8 --tunnel --gold 3 --optimum 28-40 --count 24 --seed 107 --budget 400000 --no-greedy --min-rails 9 --keep-every-state"
)
added_files=()
for i in "${!added[@]}"; do
  generate "$work/added$i.json" "${added[$i]}"
  added_files+=(--add "$work/added$i.json")
done
# The first tunnel chapter comes before the three-gold one: it asks fewer decisions, and the score
# climbs from chapter to chapter.
"$tool" arrange "$work/first.json" "${spare_files[@]}" --chapters 1,2,4,3,5,6 \
  "${added_files[@]}" >"$work/all"
mv "$work/all" "$file"
