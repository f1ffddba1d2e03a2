#!/usr/bin/env bash
# `quillow format` on a million mixed amounts against its floor (parse with from_chars, write
# back twice with to_chars), whole process against whole process, in turn, through farm-bench.
# Optionally a second build of the game (BASELINE_BUILD) against the same floor in the same run.
# Usage: bench/format_floor.sh [BUILD_DIR] [RUNS]   (defaults: build/release, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-10}"
binary="$build/quillow"
floor="$build/bench/quillow_bench_FormatFloorBench"
for program in "$binary" "$floor"; do
  if [ ! -x "$program" ]; then
    echo "no $program; build the release preset first" >&2
    exit 2
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$floor" --write-input "$work/amounts.txt"
# Both outputs go to a file, so neither pays for a pipe.
farm-bench -n "$runs" --vs "sh -c 'exec $floor --floor < $work/amounts.txt > $work/floor.out'" -- \
  sh -c "exec $binary format < $work/amounts.txt > $work/format.out"
if [ -n "${BASELINE_BUILD:-}" ]; then
  farm-bench -n "$runs" --vs "sh -c 'exec $floor --floor < $work/amounts.txt > $work/floor.out'" -- \
    sh -c "exec $BASELINE_BUILD/quillow format < $work/amounts.txt > $work/baseline.out"
  cmp "$work/format.out" "$work/baseline.out" && echo "outputs identical to the baseline's"
fi
