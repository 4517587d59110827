#!/usr/bin/env bash
# Sets up, builds and runs every test: unit, scene, window (under Xvfb), the clang build's unit
# tests, a short fuzz run, and the browser build in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# Every C++ file keeps the tree's .clang-format. The file list and the check are separate steps, so
# a check that cannot run says why instead of blaming the files.
for tool in git clang-format; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "test: the format check needs $tool, which is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done
if ! files=$(git ls-files -z '*.cpp' '*.h' | tr '\0' '\n') || [ -z "$files" ]; then
  echo "test: the format check needs a git checkout to list the sources (git ls-files found none here)" >&2
  exit 1
fi
if ! unformatted=$(tr '\n' '\0' <<<"$files" | xargs -0 clang-format --dry-run --Werror 2>&1); then
  grep -m 20 'error:' <<<"$unformatted" >&2 || true
  echo "test: files differ from .clang-format; run: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"

# Window tests need a display; give them a virtual one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset ci -j "$jobs"
else
  [ -n "${DISPLAY:-}" ] ||
    echo "test: no display and no xvfb-run (scripts/setup.sh installs xvfb): the window tests skip" >&2
  ctest --preset ci -j "$jobs"
fi

# clang warns where gcc does not; a plain build with its unit tests keeps that cheap.
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
ctest --test-dir build/fuzz -L fuzz --output-on-failure -j "$jobs"

# The browser build (its libraries come from the per-user cache once built) played in headless
# Chromium.
scripts/web.sh
scripts/web.sh test
echo "test: all passed"
