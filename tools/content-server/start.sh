#!/usr/bin/env bash
# Starts the demo content server (HTTPS on 127.0.0.1, port 8443 unless --port is given).
# Options: start.sh --help. Needs `npm ci` to have been run in the repository.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/../../node_modules/esbuild" ]; then
  echo "content server: node_modules is missing; run 'npm ci' in $(cd "$here/../.." && pwd) first" >&2
  exit 1
fi
exec node "$here/start.mjs" "$@"
