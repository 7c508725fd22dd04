#!/usr/bin/env bash
# Cross-builds the Windows program and its installer with MinGW-w64:
#   build/windows/quillorn.exe, WebView2Loader.dll beside it, and
#   build/windows/quillorn-<version>-setup-x64.exe, the per-user installer.
# usage: scripts/build-windows.sh [--build-dir DIR] [CMake settings, e.g. -DQUILLORN_SERVER_URL=https://...]
# Run scripts/install-deps.sh first on a new machine.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/windows
if [[ ${1:-} == --build-dir ]]; then
  build=$2
  shift 2
fi

cmake -S . -B "$build" -G Ninja --toolchain cmake/toolchains/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" -j2
