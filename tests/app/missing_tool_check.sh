#!/usr/bin/env bash
# scripts/test.sh where git is not installed: it must stop at the format check naming git, not
# claim that the files differ from .clang-format.
set -euo pipefail
root=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
# Every command of the machine but git.
for d in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  [ -d "$d" ] || continue
  for f in "$d"/*; do
    n=${f##*/}
    [ "$n" = git ] || [ -e "$bin/$n" ] || ln -s "$f" "$bin/$n"
  done
done
set +e
out=$(cd "$root" && PATH="$bin" timeout 120 scripts/test.sh 2>&1)
code=$?
set -e
if [ "$code" -eq 0 ]; then
  echo "test.sh passed without git"; exit 1
fi
if grep -q 'differ from .clang-format' <<<"$out"; then
  echo "test.sh blamed the format instead of the missing git:"; echo "$out"; exit 1
fi
if ! grep -q 'git' <<<"$out"; then
  echo "test.sh stopped without naming git:"; echo "$out"; exit 1
fi
echo "test.sh without git: $(grep -m1 git <<<"$out")"
