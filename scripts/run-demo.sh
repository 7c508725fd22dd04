#!/usr/bin/env bash
# Installs what is missing, builds everything and serves the portal for a browser.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build

port=${QUILLORN_PORT:-4173}
echo "Open http://quillorn.localhost:$port/ in a browser (Ctrl+C stops the server)."
exec build/shell/quillorn-serve --port "$port"
