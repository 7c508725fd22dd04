#!/usr/bin/env bash
# Builds the development server with a portal that talks to the browser tests' own content
# server (https://localhost:$QUILLORN_TEST_CONTENT_PORT, default 8444). It lives in its own
# build folder, so the ordinary build keeps pointing at the demo server.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${QUILLORN_TEST_CONTENT_PORT:-8444}
dir=build/browser-tests

cmake -S . -B "$dir" -G Ninja \
  -DQUILLORN_SERVER_URL="https://localhost:${port}/documents/api" \
  -DQUILLORN_DIST_DIR="$PWD/$dir/dist" \
  -DQUILLORN_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target quillorn-serve -j2
