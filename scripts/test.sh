#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs every test.
# Pass a preset name (release, debug, asan) to test another build; release is the default.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/deps.sh
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
