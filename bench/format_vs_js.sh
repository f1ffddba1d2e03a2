#!/usr/bin/env bash
# `quillow format` against the usual JavaScript number-suffix formatter (swarm-numberformat from
# the npm registry, its short form at two and three significant figures for our two variants) on
# 100 000 of the mixed amounts, whole process against whole process through farm-bench. Not part
# of CI: it needs node and npm, and installs the package into a temporary folder each run.
# Usage: bench/format_vs_js.sh [BUILD_DIR] [RUNS]   (defaults: build/release, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-10}"
binary="$build/quillow"
inputs="$build/bench/quillow_bench_FormatFloorBench"
for program in "$binary" "$inputs"; do
  if [ ! -x "$program" ]; then
    echo "no $program; build the release preset first" >&2
    exit 2
  fi
done
for tool in node npm farm-bench; do
  command -v "$tool" >/dev/null || { echo "this comparison needs $tool" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
npm install --silent --no-audit --no-fund --prefix "$work" swarm-numberformat@0.4.0 >/dev/null
"$inputs" --write-input "$work/million.txt"
head -n 100000 "$work/million.txt" > "$work/amounts.txt"
cat > "$work/format.js" <<'JS'
const numberformat = require('swarm-numberformat');
const lines = require('fs').readFileSync(0, 'utf8').split('\n');
const out = [];
for (const line of lines) {
  if (line.trim() === '') continue;
  const v = Number(line);
  out.push(numberformat.formatShort(v, {sigfigs: 2}) + '\t' + numberformat.formatShort(v, {sigfigs: 3}));
}
process.stdout.write(out.join('\n') + '\n');
JS
farm-bench -n "$runs" --vs "sh -c 'cd $work && exec node format.js < amounts.txt > js.out'" -- \
  sh -c "exec $binary format < $work/amounts.txt > $work/quillow.out"
