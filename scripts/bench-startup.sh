#!/usr/bin/env bash
# Measures the desktop app's cold start (to its first script run and first paint) and idle
# memory against a bare WebKitGTK window, alternately, on its own Xvfb display. Not a test.
# usage: scripts/bench-startup.sh [RUNS_EACH] [--quick] [--rows]   (see scripts/bench.sh)
#   QUILLORN_BENCH_BARE=OTHER_PROBE compares with another build's quillorn-startup-probe instead.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target quillorn-startup-probe bare-webview >&2
scripts/with-xvfb.sh node shell/bench/startup-bench.mjs "$@"
