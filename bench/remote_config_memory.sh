#!/usr/bin/env bash
# Peak memory of a headless start served the worst configuration documents the limits let in,
# against a start served none: each `quillow script` runs a cold start on the document, a restart
# on its cached copy and a dump, then waits on its input while its VmHWM is read.
# Usage: bench/remote_config_memory.sh [BUILD_DIR]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
binary="$build/quillow"
if [ ! -x "$binary" ]; then
  echo "no game binary at $binary; build the release preset first" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

names=(interstitials_frequency interstitials_first_time_delay interstitials_first_level_up
  choose_item_panel_PRO_enabled)
cap=262144

# The most cohorts accepted (100), each with a 64-character id and four 64-byte values, padded to
# the size cap with an ignored list of zeros.
value="$(printf '\\"%.0s' $(seq 1 64))"
id_tail="$(printf '\xF0\x9F\x8C\xBD%.0s' $(seq 1 60))"
values=""
for n in "${names[@]}"; do values+="${values:+,}\"$n\":\"$value\""; done
{
  printf '{"DefaultValues":{%s},"ABTests":[' "$values"
  sep=""
  for i in $(seq 0 99); do
    printf '%s{"id":"%d%s","CohortWeight":1,"values":{%s}}' "$sep" $((1000 + i)) "$id_tail" \
      "$values"
    sep=","
  done
  printf '],"padding":['
} >"$work/largest.json"
used=$(($(wc -c <"$work/largest.json") + 3))
zeros=$(((cap - used) / 2))
{
  printf '0%.0s,' $(seq 2 "$zeros")
  printf '0]}'
} >>"$work/largest.json"

# Long default values and as many small cohorts as the size cap holds.
long="$(printf '9%.0s' $(seq 1 12000))"
defaults=""
for n in "${names[@]}"; do defaults+="${defaults:+,}\"$n\":\"$long\""; done
{
  printf '{"DefaultValues":{%s},"ABTests":[' "$defaults"
  size=$((${#defaults} + 35))
  i=0
  sep=""
  while [ $((size + 40)) -lt "$cap" ]; do
    entry="$sep{\"id\":\"c$i\",\"CohortWeight\":0}"
    printf '%s' "$entry"
    size=$((size + ${#entry}))
    i=$((i + 1))
    sep=","
  done
  printf ']}'
} >"$work/cohorts.json"

# Prints "<VmHWM kB> <dump bytes>" of one start served `$1` (empty for none).
measure() {
  local doc="$1" dir fifo out pid kb
  dir="$(mktemp -d -p "$work")"
  fifo="$dir/in"
  out="$dir/out"
  mkfifo "$fifo"
  "$binary" script - --seed 4 --data-dir "$dir/data" ${doc:+--remote "$doc"} <"$fifo" >"$out" \
    2>"$dir/err" &
  pid=$!
  exec 3>"$fifo"
  printf 'frames 2\nremote offline\nrestart\nframes 2\ndump\n' >&3
  for _ in $(seq 1 600); do
    [ -s "$out" ] && break
    sleep 0.05
  done
  kb="$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
  exec 3>&-
  local status=0
  wait "$pid" || status=$?
  # A start that failed or never dumped measures nothing: say why rather than print a figure.
  if [ -z "$kb" ] || [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
    echo "remote_config_memory: the start ${doc:+with $doc }did not dump (exit $status):" >&2
    cat "$dir/err" >&2
    exit 1
  fi
  echo "$kb $(wc -c <"$out")"
}

read -r base_kb base_dump < <(measure "")
printf '%-32s %10s %12s %12s\n' "document" "bytes" "peak RSS" "dump line"
printf '%-32s %10s %9d kB %10d B\n' "none" 0 "$base_kb" "$base_dump"
for doc in largest cohorts; do
  read -r kb dump < <(measure "$work/$doc.json")
  printf '%-32s %10d %9d kB %10d B   (%+d kB)\n' "$doc" "$(wc -c <"$work/$doc.json")" "$kb" \
    "$dump" $((kb - base_kb))
done
