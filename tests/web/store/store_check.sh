#!/usr/bin/env bash
# Checks in headless Chromium that the saved game comes back exactly after a reload (every kind
# of value, as the game reads it and as IndexedDB holds it) and that a commit the browser refuses
# is told as Locked and keeps its changes. Skipped, saying why, where a tool is missing.
set -euo pipefail
cd "$(dirname "$0")/../../.."
for tool in em++ chromium node; do
    if ! command -v "$tool" > /dev/null; then
        echo "store check skipped: $tool is missing (bash scripts/deps.sh web installs it)"
        exit 0
    fi
done
if [ ! -f build/web/CMakeCache.txt ]; then
    cmake --preset web
fi
cmake --build --preset web --target quillow_store_check
node tests/web/store/store_check.mjs build/web/store-check
