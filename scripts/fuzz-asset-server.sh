#!/usr/bin/env bash
# Fuzzes the asset server with arbitrary request addresses for a bounded time.
# usage: scripts/fuzz-asset-server.sh [SECONDS]
# The fuzzer has a build folder of its own (clang, sanitizers, its own portal build), so
# it never disturbs the main build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build/fuzz
out=$build/run
mkdir -p "$out/corpus"

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DQUILLORN_FUZZERS=ON -DQUILLORN_DIST_DIR="$PWD/$build/dist" >/dev/null
cmake --build "$build" --target quillorn-asset-server-fuzzer

for seed in "/" "/login" "/courses/abc/" "/%69ndex.html" "/../../etc/passwd" "/assets/x.js?v=2" "/a\\b/./c"; do
  printf '%s' "$seed" > "$out/corpus/seed-$(printf '%s' "$seed" | md5sum | cut -c1-8)"
done
"$build/shell/fuzz/quillorn-asset-server-fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$out/corpus" 2>&1 | tail -n 12
