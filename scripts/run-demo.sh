#!/usr/bin/env bash
# Installs what is missing, builds the desktop app against the bundled demo content server,
# starts that server beside it and opens the app. Closing the app stops the server.
#
# The demo build lives in build/demo: it alone trusts the demo server's self-signed
# certificate, the ordinary build in build/ trusts nothing of the kind.
# QUILLORN_DEMO_PORT picks another port for the server (default 8443).
set -euo pipefail
cd "$(dirname "$0")/.."

port=${QUILLORN_DEMO_PORT:-8443}
build_dir=build/demo
server=tools/content-server/start.sh

scripts/install-deps.sh

# The certificate is made now if there is none yet, so the build can name it.
cert=$("$server" --print-cert-path)

cmake -S . -B "$build_dir" -G Ninja \
  -DQUILLORN_SERVER_URL="https://localhost:${port}/documents/api" \
  -DQUILLORN_TRUSTED_CERT_FILE="$cert" \
  -DQUILLORN_TRUSTED_CERT_HOST=localhost \
  -DQUILLORN_DIST_DIR="$PWD/$build_dir/dist" \
  -DQUILLORN_BUILD_TESTS=OFF
cmake --build "$build_dir" --target quillorn

log=$(mktemp -t quillorn-content-server.XXXXXX)
"$server" --port "$port" --quiet >"$log" 2>&1 &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -f "$log"
}
trap stop_server EXIT

for _ in $(seq 1 100); do
  grep -q 'Press Ctrl+C to stop' "$log" && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run-demo: the content server did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.2
done
grep -q 'Press Ctrl+C to stop' "$log" || { echo "run-demo: the content server did not report readiness:" >&2; cat "$log" >&2; exit 1; }

email=$(awk '$1=="demo-email"{print $2}' "$log")
password=$(awk '$1=="demo-password"{print $2}' "$log")
echo
echo "Demo content server: https://localhost:${port}/documents/api"
echo "Sign in with:"
echo "  email     ${email}"
echo "  password  ${password}"
echo "Closing the app window stops the server."
echo

"$build_dir/shell/quillorn"
