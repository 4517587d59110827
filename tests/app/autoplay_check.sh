#!/usr/bin/env bash
# Plays every shipped level headless with the solver's moves, then checks the printed ratings,
# the money they add up to, the save file and the log.
set -euo pipefail
game=$1 save=$2 levels=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
count=$(grep -o '"maxMoves"' "$levels" | wc -l)

# About 600 frames a level at most, and one more level to see what follows the last.
"$game" --headless --autoplay --frames $(((count + 1) * 600)) --dt 0.0333 --seed 5 --data-dir "$dir" >"$dir/out" 2>"$dir/err"

if grep -q '^\[error\]' "$dir/err"; then
  echo "errors in the log:"; grep '^\[error\]' "$dir/err"; exit 1
fi
money=0
for ((i = 1; i <= count; i++)); do
  line=$(sed -n "${i}p" "$dir/out")
  # The shipped move limits make the solver's optimum worth three stars on every level.
  money=$((money + 3))
  expected="level $i: moves [0-9]+, stars 3, money $money"
  if ! [[ $line =~ ^$expected$ ]]; then
    echo "line $i: expected /$expected/, got '$line'"; cat "$dir/out"; exit 1
  fi
done
# The last level is announced (a browser has no exit to wait for), then the game goes round to
# the first again, which adds no stars twice.
last=$(sed -n "$((count + 1))p" "$dir/out")
[ "$last" = "autoplay: played the last level ($count)" ] ||
  { echo "after the last level: expected 'autoplay: played the last level ($count)', got '$last'"; exit 1; }
after=$(sed -n "$((count + 2))p" "$dir/out")
[[ $after =~ ^"level 1: moves "[0-9]+", stars 3, money $money"$ ]] ||
  { echo "after the last level: expected level 1 again, got '$after'"; exit 1; }
dump=$("$save" dump "$dir/gameData.sv")
stars=$(printf '%s' "$dump" | sed -E 's/.*"totalStars":\[([^]]*)\].*/\1/')
for ((i = 1; i <= count; i++)); do
  s=$(printf '%s' "$stars" | cut -d, -f"$i")
  [ "$s" = 3 ] || { echo "save file: level $i has $s stars: $dump"; exit 1; }
done
printf '%s' "$dump" | grep -q "\"sMoney\":$money" || { echo "save file money: $dump (expected $money)"; exit 1; }
echo "autoplay: $count levels, $money stars, save file agrees"
