#!/usr/bin/env bash
# Builds the test flavour of the desktop app against the real-app tests' own content
# server (https://localhost:$QUILLORN_APP_TEST_CONTENT_PORT, default 8445), trusting that
# server's certificate. It has a build folder of its own, so no other build trusts it.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${QUILLORN_APP_TEST_CONTENT_PORT:-8445}
dir=build/app-with-test-server

# The server keeps its key and certificate here; made now if missing, so the build can name it.
cert=$(tools/content-server/start.sh --print-cert-path --data-dir "$PWD/$dir/content-server")
# Its demo media too, so the tests' first server start does not wait for them.
tools/content-server/start.sh --make-media --data-dir "$PWD/$dir/content-server" >/dev/null

cmake -S . -B "$dir" -G Ninja \
  -DQUILLORN_TEST_BUILD=ON \
  -DQUILLORN_SERVER_URL="https://localhost:${port}/documents/api" \
  -DQUILLORN_TRUSTED_CERT_FILE="$cert" \
  -DQUILLORN_TRUSTED_CERT_HOST=localhost \
  -DQUILLORN_DIST_DIR="$PWD/$dir/dist" \
  -DQUILLORN_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target quillorn-webdriver -j2
