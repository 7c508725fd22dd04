#!/usr/bin/env bash
# Measures the Windows program's start under Wine to where it asks for the web view's runtime
# against a bare Win32 window, alternately, on its own Xvfb display. Not a test.
# usage: scripts/bench-windows-startup.sh [ROUNDS] [--quick] [--rows]   (see scripts/bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja --toolchain cmake/toolchains/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" -j2 --target quillorn bare-window >&2
scripts/with-xvfb.sh node scripts/bench/windows-startup-bench.mjs "$@"
