#!/usr/bin/env bash
# Sets up, builds (release) and starts Railslide. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target railslide
exec build/release/app/railslide "$@"
