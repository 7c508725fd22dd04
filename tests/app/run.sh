#!/usr/bin/env bash
# Real-app tests: the test build of the desktop app on its own Xvfb display, driven by
# WebKitWebDriver. Prints "N passed, N failed" last.
# usage: tests/app/run.sh [NAME...]   (names pick test files, e.g. "window")
set -euo pipefail
cd "$(dirname "$0")/../.."

for binary in build/shell/quillorn build/shell/quillorn-webdriver; do
  [[ -x $binary ]] || { echo "app tests: $binary is missing; build with -DQUILLORN_TEST_BUILD=ON" >&2; exit 1; }
done

# Xvfb picks a free display itself and writes its number to the descriptor; the trap
# stops it however the tests end.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
[[ -s $display_file ]] || { echo "app tests: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
unset WAYLAND_DISPLAY XAUTHORITY

node tests/app/run-tests.mjs "$@"
