#!/usr/bin/env bash
# Lesson page in the real app: object URLs and memory over many visits, and the time to the
# document frame and the video's first frame against a plain page. Not a test.
# usage: scripts/bench-lesson.sh [VISITS=100] [TIMING_RUNS=15]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-app-with-test-server.sh >/dev/null
scripts/with-xvfb.sh node scripts/bench/run-with-driver.mjs scripts/bench/lesson-bench.mjs "$@"
