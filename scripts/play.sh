#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, then plays the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release
exec ./build/release/quillow "$@"
