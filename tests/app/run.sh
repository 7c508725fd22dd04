#!/usr/bin/env bash
# Real-app tests: the test build of the desktop app under Xvfb, driven by WebKitWebDriver.
# usage: tests/app/run.sh [NAME...]   (names pick test files, e.g. "window")
set -euo pipefail
cd "$(dirname "$0")/../.."

for binary in build/shell/quillorn build/shell/quillorn-webdriver; do
  [[ -x $binary ]] || { echo "app tests: $binary is missing; build with -DQUILLORN_TEST_BUILD=ON" >&2; exit 1; }
done

# xvfb-run picks a free display and stops the server when the tests end.
exec xvfb-run -a -s "-screen 0 1920x1080x24" node tests/app/run-tests.mjs "$@"
