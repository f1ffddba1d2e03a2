#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing Quillow need
# (and, given `fuzz` or `web`, those of the fuzz build or the browser build).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libsqlite3-dev zlib1g-dev nlohmann-json3-dev libcli11-dev libspdlog-dev libcurl4-openssl-dev
  libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The simulator's report is checked in a real browser by the test suite.
  chromium
)
# `deps.sh fuzz`: clang and its libFuzzer runtime, for scripts/fuzz.sh only.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi
# `deps.sh web`: emscripten for the browser build (scripts/web.sh), python3 to serve it, and
# Node.js and openssl for its tests (tests/web/; openssl makes the local https server's
# certificate).
if [ "${1:-}" = web ]; then
  packages+=(emscripten libfmt-dev python3 nodejs openssl)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
