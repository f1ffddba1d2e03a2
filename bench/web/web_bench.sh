#!/usr/bin/env bash
# Builds the game for the browser and prints its figures: the site's size (raw and gzip), the
# first frame's time in headless Chromium and a frame's work while a swipe runs. Arguments go to
# bench/web/web_bench.mjs (--runs N, --seconds S, --no-harvest, --json FILE).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" >/dev/null
exec node bench/web/web_bench.mjs "$@"
