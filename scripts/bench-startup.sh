#!/usr/bin/env bash
# Measures the desktop app's cold start (to its first script run and first paint) and idle
# memory against a bare WebKitGTK window, alternately, under Xvfb. Not a test.
# usage: scripts/bench-startup.sh [RUNS_EACH]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target quillorn-startup-probe bare-webview
exec xvfb-run -a -s "-screen 0 1920x1080x24" node shell/bench/startup-bench.mjs "$@"
