#!/usr/bin/env bash
# Kills the game with SIGKILL 0-50 ms after it prints a level line, again and again on one data
# folder, and checks after each kill that the next start finds every printed level in the save,
# no temporary file left behind, and every file readable.
#
#   scripts/kill_sweep.sh [--window] [--trials N] [--seed N] BUILD_DIR
#
# BUILD_DIR holds app/railslide and tools/save/railslide-save (build/release, say). --window runs
# the game in a window (give it a display, e.g. under xvfb-run); without it the runs are headless.
# Prints one line per trial and a summary; exit code 1 when any trial broke a promise.
set -euo pipefail

window=0 trials=300 seed=1
while [ $# -gt 1 ]; do
  case $1 in
    --window) window=1; shift ;;
    --trials) trials=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) echo "kill_sweep: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: scripts/kill_sweep.sh [--window] [--trials N] [--seed N] BUILD_DIR" >&2; exit 2; }
game=$1/app/railslide save=$1/tools/save/railslide-save
for f in "$game" "$save"; do [ -x "$f" ] || { echo "kill_sweep: $f is not built" >&2; exit 2; }; done
if [ "$window" = 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "kill_sweep: --window needs a display (run it under xvfb-run -a)" >&2; exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
mkdir -p "$data"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
RANDOM=$seed

args=(--autoplay --dt 0.0333 --seed 5 --data-dir "$data")
if [ "$window" = 1 ]; then
  args+=(--size 270x480 --frames 100000000)
else
  args+=(--headless --frames 100000000)
fi

lost=0 leftovers=0 unreadable=0 kills=0 late=0
for ((t = 1; t <= trials; t++)); do
  delay_ms=$((RANDOM % 51))
  # After the first or the second level line of the run.
  after=$((1 + RANDOM % 2))
  fifo=$work/out
  rm -f "$fifo"
  mkfifo "$fifo"
  "$game" "${args[@]}" >"$fifo" 2>"$work/err" &
  pid=$!
  printed=()
  seen=0
  while IFS= read -r line; do
    [[ $line =~ ^level\ ([0-9]+):\ moves\ [0-9]+,\ stars\ ([0-9]+),\ money\ (-?[0-9]+)$ ]] || continue
    printed+=("${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}")
    seen=$((seen + 1))
    if [ "$seen" -ge "$after" ]; then
      [ "$delay_ms" -gt 0 ] && sleep "$(printf '0.%03d' "$delay_ms")"
      kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
      break
    fi
  done <"$fifo"
  # The reader may have stopped before the kill (the game ended on its own): still reap it.
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ "$seen" -lt "$after" ]; then
    late=$((late + 1))
    echo "trial $t: the run printed $seen level lines and ended before the kill; $(tail -n 3 "$work/err")"
    continue
  fi

  # The next start: it must clear what the kill left and find its files readable.
  "$game" --headless --frames 2 --data-dir "$data" >/dev/null 2>"$work/next" || true
  problem=""
  if ls "$data" | grep -q '\.tmp-'; then
    leftovers=$((leftovers + 1)); problem+=" leftover: $(ls "$data" | grep '\.tmp-' | tr '\n' ' ')"
  fi
  if grep -q '^\[error\]' "$work/next"; then
    unreadable=$((unreadable + 1)); problem+=" next start: $(grep -m1 '^\[error\]' "$work/next")"
  fi
  if ! dump=$("$save" dump "$data/gameData.sv" 2>&1); then
    unreadable=$((unreadable + 1)); problem+=" save: $dump"
  else
    stars=$(sed -E 's/.*"totalStars":\[([^]]*)\].*/\1/' <<<"$dump")
    money=$(sed -E 's/.*"sMoney":(-?[0-9]+).*/\1/' <<<"$dump")
    for p in "${printed[@]}"; do
      read -r level got paid <<<"$p"
      kept=$(cut -d, -f"$level" <<<"$stars")
      if [ -z "$kept" ] || [ "$kept" -lt "$got" ] || [ "$money" -lt "$paid" ]; then
        lost=$((lost + 1)); problem+=" lost level $level (printed stars $got money $paid; saved stars ${kept:-none} money $money)"
      fi
    done
  fi
  echo "trial $t: killed ${delay_ms} ms after line $after (${printed[*]: -1})${problem:- ok}"
done

mode=$([ "$window" = 1 ] && echo window || echo headless)
echo "kill_sweep ($mode): $kills kills in $trials trials; printed levels lost: $lost;" \
  "starts with leftovers: $leftovers; unreadable: $unreadable; runs that ended first: $late"
[ $((lost + leftovers + unreadable)) -eq 0 ]
