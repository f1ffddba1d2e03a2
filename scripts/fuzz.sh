#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (the fuzz preset) and runs each for a while.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default 60); TARGET among ConfigReader, StoredValues, ScriptParser,
# NumberReading, Inflate, PngReader (default: all, one after the other). Inputs that reach new
# code are kept in build/fuzz/corpus/TARGET; a crashing input is written to
# build/fuzz/crashes/TARGET/ and the script stops with the fuzzer's status. tests/fuzz/TARGET.dict, where there is one, gives the
# fuzzer the words the reader looks for. Copy a crash into tests/fuzz/corpus/TARGET/ once it is
# fixed, so that the ordinary test suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(ConfigReader StoredValues ScriptParser NumberReading Inflate PngReader)
fi
bash scripts/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))"
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  crashes="build/fuzz/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  echo "== $target for ${seconds}s"
  dict=()
  if [ -f "tests/fuzz/$target.dict" ]; then
    dict=(-dict="tests/fuzz/$target.dict")
  fi
  # New inputs go to the scratch corpus only; the checked-in one is read as seeds.
  "build/fuzz/tests/fuzz/quillow_fuzz_$target" -max_total_time="$seconds" -max_len=65536 \
    -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "${dict[@]}" "$corpus" "tests/fuzz/corpus/$target"
done
