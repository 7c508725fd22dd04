#!/usr/bin/env bash
# Runs `npm ci` only when node_modules does not match the lockfile: npm ci removes and
# reinstalls every package (half a minute), which a build should not pay for nothing.
# A stamp in node_modules records the lockfile digest the last install here was made from;
# without one (node_modules installed by hand) npm's own check of the tree decides.
set -euo pipefail
cd "$(dirname "$0")/.."

stamp=node_modules/.quillorn-lockfile.sha256
wanted=$(sha256sum package-lock.json | cut -d' ' -f1)

matches_lockfile() {
  if [[ -f "$stamp" ]]; then
    [[ "$(cat "$stamp")" == "$wanted" ]]
  else
    [[ -d node_modules ]] && npm ls --all >/dev/null 2>&1
  fi
}

if matches_lockfile; then
  echo "npm packages match package-lock.json; npm ci skipped"
else
  npm ci --no-audit --no-fund
fi
echo "$wanted" >"$stamp"
# The build tracks this file: it must be newer than the lockfile once the tree matches it.
touch node_modules/.package-lock.json
