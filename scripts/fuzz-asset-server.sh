#!/usr/bin/env bash
# Fuzzes the asset server with arbitrary request addresses for a bounded time.
# usage: scripts/fuzz-asset-server.sh [SECONDS]   (needs the catalogue from a normal build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
out=build/fuzz
mkdir -p "$out/corpus"
catalogue=build/shell/generated/embedded_catalogue.cpp
[[ -f $catalogue ]] || { echo "fuzz: build the project first ($catalogue missing)" >&2; exit 1; }

clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Ishell/core shell/fuzz/asset_server_fuzzer.cpp shell/core/*.cpp "$catalogue" \
  $(pkg-config --cflags --libs libbrotlienc libbrotlidec) -o "$out/asset-server-fuzzer"

for seed in "/" "/login" "/courses/abc/" "/%69ndex.html" "/../../etc/passwd" "/assets/x.js?v=2" "/a\\b/./c"; do
  printf '%s' "$seed" > "$out/corpus/seed-$(printf '%s' "$seed" | md5sum | cut -c1-8)"
done
"$out/asset-server-fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$out/corpus" 2>&1 | tail -n 12
