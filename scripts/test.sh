#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs every test.
# Pass a preset name (release, debug, asan) to test another build; release is the default, and
# it also builds the game for the browser and plays it in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
if [ "$preset" = release ]; then
  bash scripts/deps.sh web
else
  bash scripts/deps.sh
fi
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
if [ "$preset" = release ]; then
  bash tests/web/run.sh
fi
