#!/usr/bin/env bash
# Lesson page in the real app: object URLs and memory over many visits, and the time to the
# document frame and the video's first frame against a plain page. Not a test.
# usage: scripts/bench-lesson.sh [VISITS=100] [TIMING_RUNS=15] [--quick] [--rows]   (see scripts/bench.sh)
#   The content server listens on $QUILLORN_BENCH_PORT when set (else the app tests' port);
#   the app is built for that port.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n ${QUILLORN_BENCH_PORT:-} ]]; then export QUILLORN_APP_TEST_CONTENT_PORT=$QUILLORN_BENCH_PORT; fi
# Build output goes to stderr, so stdout carries only the results.
scripts/build-app-with-test-server.sh >&2
scripts/with-xvfb.sh node scripts/bench/run-with-driver.mjs scripts/bench/lesson-bench.mjs "$@"
