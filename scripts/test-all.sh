#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DQUILLORN_TEST_BUILD=ON
cmake --build build

echo "== shell unit tests"
ctest --test-dir build --output-on-failure

echo "== Windows build, its unit suites, the exe's resources and the installer under Wine"
scripts/build-windows.sh
ctest --test-dir build/windows --output-on-failure -j2

echo "== fuzzing the asset server"
scripts/fuzz-asset-server.sh 30

echo "== portal type check"
npx tsc --noEmit -p tsconfig.json

echo "== portal unit tests"
npx vitest run

echo "== browser tests"
# The portal under test talks to the tests' own content server, so it has its own build.
scripts/build-browser-test-portal.sh
npx playwright test

echo "== desktop app tests"
# The sign-in journey needs an app built against the tests' own content server.
scripts/build-app-with-test-server.sh
tests/app/run.sh

echo "== Debian package"
# Builds, checks, installs, starts, closes and removes the package.
scripts/test-package.sh
