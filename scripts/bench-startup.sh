#!/usr/bin/env bash
# Measures the desktop app's cold start (to its first script run and first paint) and idle
# memory against a bare WebKitGTK window, alternately, on its own Xvfb display. Not a test.
# usage: scripts/bench-startup.sh [RUNS_EACH] [--against OTHER_PROBE]
#   --against: compare with another build's quillorn-startup-probe instead of the bare window
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target quillorn-startup-probe bare-webview
scripts/with-xvfb.sh node shell/bench/startup-bench.mjs "$@"
