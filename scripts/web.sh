#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds the game for the browser and serves it
# on this machine only: open the address it prints. PORT=N picks another port (default 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh web
cmake --preset web
cmake --build --preset web
port="${PORT:-8080}"
echo "Quillow is served at http://127.0.0.1:${port}/ (Ctrl+C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
