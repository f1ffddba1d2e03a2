#!/usr/bin/env bash
# Peak memory of the desktop game after five minutes of play: runs the real binary under SDL's
# offscreen video driver for 18000 frames of 1/60 s (unpaced, so it takes a minute or two),
# swiping across the field every two seconds, and prints the process's VmHWM.
# Usage: bench/desktop_memory.sh [BUILD_DIR] [FRAMES]   (defaults: build/release, 18000)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
frames="${2:-18000}"
binary="$build/quillow"
if [ ! -x "$binary" ]; then
  echo "no game binary at $binary; build first (bash scripts/build.sh)" >&2
  exit 2
fi
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
start=$(date +%s)
output="$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUILLOW_SOAK_FRAMES="$frames" \
  "$binary" --data-dir "$data" --seed 1 2>&1)" || { echo "$output" >&2; exit 1; }
end=$(date +%s)
line="$(grep -E '^soak: ' <<<"$output" || true)"
if [ -z "$line" ]; then
  echo "the game did not report its peak memory:" >&2
  echo "$output" >&2
  exit 1
fi
kb="$(sed -E 's/.*VmHWM ([0-9]+) kB.*/\1/' <<<"$line")"
echo "$line"
echo "peak resident memory: $((kb / 1024)) MB after $frames frames ($(( (frames + 59) / 60 )) s of play) in $((end - start)) s"
