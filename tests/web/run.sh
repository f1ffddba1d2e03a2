#!/usr/bin/env bash
# Builds the game for the browser and runs the browser tests: the driver's own checks, then the
# game played in headless Chromium. Where emscripten, Node.js or Chromium is missing it says so
# and skips (bash scripts/deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/../.."
for tool in em++ node; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED the browser tests: $tool is not installed (bash scripts/deps.sh installs it)"
    exit 0
  fi
done
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
node --test tests/web/driver.test.mjs
node --test tests/web/play.test.mjs
node --test tests/web/services.test.mjs
# A phone held sideways is asked to turn upright.
node --test tests/web/turn.test.mjs
# A rewarded video's reward kept when the page is reloaded or hidden before the video is closed.
node --test tests/web/videos.test.mjs
# The saved game's exact read-back after a reload, and refused commits kept.
bash tests/web/store/store_check.sh
