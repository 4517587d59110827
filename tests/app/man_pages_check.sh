#!/usr/bin/env bash
# Each program's man page and --help name the same options and commands, and the page renders
# without warnings.
set -euo pipefail
man_dir=$1
shift
fail=0

options() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

for program in "$@"; do
  name=$(basename "$program")
  page=$man_dir/$name.6
  [ -f "$page" ] || { echo "$name: no man page $page"; fail=1; continue; }
  help=$("$program" --help)
  commands=$(printf '%s\n' "$help" | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')
  for c in $commands; do
    help+=$'\n'$("$program" "$c" --help)
    grep -qE "^\.BI? $c( |$)" "$page" || { echo "$name: command $c is missing from $page"; fail=1; }
  done
  from_help=$(printf '%s\n' "$help" | options)
  from_page=$(sed 's/\\-/-/g' "$page" | options)
  missing=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
  extra=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
  [ -z "$missing" ] || { echo "$name: in --help but not in $page:" $missing; fail=1; }
  [ -z "$extra" ] || { echo "$name: in $page but not in --help:" $extra; fail=1; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || { echo "$name: $page renders with warnings: $warnings"; fail=1; }
done
[ $fail -eq 0 ] && echo "man pages: $# programs agree with --help"
exit $fail
