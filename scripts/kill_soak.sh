#!/usr/bin/env bash
# The kill test at length: the game killed at ROUNDS random moments (default 500) while it plays
# on one data folder, the store reopened and checked after each kill.
#   bash scripts/kill_soak.sh [ROUNDS] [PRESET]
# PRESET is release (default) or asan. QUILLOW_KILL_SEED=N repeats the moments of an earlier run.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-500}"
preset="${2:-release}"
bash scripts/deps.sh
bash scripts/build.sh "$preset"
QUILLOW_KILL_ROUNDS="$rounds" "build/$preset/tests/quillow_tests" \
  --gtest_filter='KillTest.*'
