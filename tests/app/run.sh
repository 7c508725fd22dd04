#!/usr/bin/env bash
# Real-app tests: the test build of the desktop app on its own Xvfb display, driven by
# WebKitWebDriver. Prints "N passed, N failed" last.
# usage: tests/app/run.sh [NAME...]   (names pick test files, e.g. "window")
set -euo pipefail
cd "$(dirname "$0")/../.."

for binary in build/shell/quillorn build/shell/quillorn-webdriver build/shell/tests/close-window build/shell/tests/window-pixels build/shell/bench/quillorn-startup-probe; do
  [[ -x $binary ]] || { echo "app tests: $binary is missing; build with -DQUILLORN_TEST_BUILD=ON" >&2; exit 1; }
done

scripts/with-xvfb.sh node tests/app/run-tests.mjs "$@"
