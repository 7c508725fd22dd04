#!/usr/bin/env bash
# Memory of the real app while it caches files of 200 and 400 MiB: the peak of all its
# processes summed, against their level before the download. Not a test.
# usage: scripts/bench-large-media.sh [ROUNDS=3] [--quick] [--rows]   (see scripts/bench.sh)
#   The content server listens on $QUILLORN_BENCH_PORT when set (else the app tests' port);
#   the app is built for that port.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n ${QUILLORN_BENCH_PORT:-} ]]; then export QUILLORN_APP_TEST_CONTENT_PORT=$QUILLORN_BENCH_PORT; fi
# Build output goes to stderr, so stdout carries only the results.
scripts/build-app-with-test-server.sh >&2
scripts/with-xvfb.sh node scripts/bench/run-with-driver.mjs scripts/bench/large-media-bench.mjs "$@"
