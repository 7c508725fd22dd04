#!/usr/bin/env bash
# Runs every benchmark of the project and prints one Markdown table: measure, ours, floor,
# ratio, spread, aim and whether the aim is met. Not part of the test command.
#
#   scripts/bench.sh [--quick] [--only NAME]...
#     --quick      fewer rounds in every benchmark
#     --only NAME  runs only scripts/bench-NAME.{mjs,sh} (may be given more than once)
#
# Every scripts/bench-*.mjs and scripts/bench-*.sh is run as `SCRIPT --rows [--quick]`. On
# stdout it prints one JSON object per row:
#   {"measure": "...", "unit": "ms", "ours": 1.0, "floor": 1.0, "ratio": 1.0, "spread": 0.1, "aim": 1.1}
# floor, ratio and spread may be null; aim is the limit on the ratio, or on ours when the
# row carries "aimOn": "ours". Other stdout lines are ignored; progress goes to stderr.
# A script that fails shows as a failed row and the others still run.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=()
only=()
while (($#)); do
  case $1 in
    --quick) quick=(--quick) ;;
    --only) only+=("$2"); shift ;;
    *) echo "usage: scripts/bench.sh [--quick] [--only NAME]..." >&2; exit 2 ;;
  esac
  shift
done

[[ -d build ]] || cmake -S . -B build -G Ninja -DQUILLORN_TEST_BUILD=ON >&2
[[ -d node_modules ]] || npm ci --no-audit --no-fund >&2

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

for script in scripts/bench-*.mjs scripts/bench-*.sh; do
  [[ -e $script ]] || continue
  name=${script#scripts/bench-}
  name=${name%.*}
  if ((${#only[@]})) && [[ " ${only[*]} " != *" $name "* ]]; then continue; fi
  case $script in
    *.mjs) runner=(node "$script") ;;
    *.sh) runner=(bash "$script") ;;
  esac
  echo "== $script" >&2
  status=0
  output=$("${runner[@]}" --rows "${quick[@]}") || status=$?
  printf '%s\n' "$output" | grep -E '^\s*\{' >>"$rows" || true
  if ((status != 0)); then
    printf '{"measure": "%s: failed (status %d)", "failed": true}\n' "$script" "$status" >>"$rows"
  fi
done

node scripts/bench/render-table.mjs "${quick[@]}" <"$rows"
