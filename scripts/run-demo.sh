#!/usr/bin/env bash
# Installs what is missing, builds the desktop app against the bundled demo content server,
# starts that server beside it and opens the app. Closing the app stops the server.
#
# The demo build lives in build/demo: it alone trusts the demo server's self-signed
# certificate, the ordinary build in build/ trusts nothing of the kind.
# QUILLORN_DEMO_PORT picks another port for the server (default 8443). Arguments go to the
# server: `scripts/run-demo.sh --big-course` adds the generated 5,000-lesson course.
#
# The first run builds for about a minute and the server makes its sample media (PDFs, video,
# audio, pictures) meanwhile; later runs reuse both. The app opens a window, so it needs a
# graphical session.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run-demo: the app opens a window and needs a graphical session (DISPLAY or WAYLAND_DISPLAY is unset)." >&2
  echo "run-demo: run it from a desktop session, or under xvfb-run for a session without a screen." >&2
  exit 1
fi

port=${QUILLORN_DEMO_PORT:-8443}
build_dir=build/demo
server=tools/content-server/start.sh

scripts/install-deps.sh

# The certificate is made now if there is none yet, so the build can name it.
cert=$("$server" --print-cert-path)

log=$(mktemp -t quillorn-content-server.XXXXXX)
# Arguments go to the content server (for example --large-files; start.sh --help lists them).
"$server" --port "$port" --quiet "$@" >"$log" 2>&1 &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -f "$log"
}
trap stop_server EXIT

# The server makes its media while the app builds.
cmake -S . -B "$build_dir" -G Ninja \
  -DQUILLORN_SERVER_URL="https://localhost:${port}/documents/api" \
  -DQUILLORN_TRUSTED_CERT_FILE="$cert" \
  -DQUILLORN_TRUSTED_CERT_HOST=localhost \
  -DQUILLORN_DIST_DIR="$PWD/$build_dir/dist" \
  -DQUILLORN_BUILD_TESTS=OFF
cmake --build "$build_dir" --target quillorn

# Ready means the media are made too; the first time that takes up to half a minute.
for _ in $(seq 1 600); do
  grep -q 'Press Ctrl+C to stop' "$log" && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run-demo: the content server did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.5
done
grep -q 'Press Ctrl+C to stop' "$log" || { echo "run-demo: the content server did not report readiness:" >&2; cat "$log" >&2; exit 1; }

email=$(awk '$1=="demo-email"{print $2}' "$log")
password=$(awk '$1=="demo-password"{print $2}' "$log")
second_email=$(awk '$1=="second-email"{print $2}' "$log")
second_password=$(awk '$1=="second-password"{print $2}' "$log")
echo
echo "Demo content server: https://localhost:${port}/documents/api"
echo "Sign in with:"
echo "  email     ${email}"
echo "  password  ${password}"
echo "A second student with other courses:"
echo "  email     ${second_email}"
echo "  password  ${second_password}"
echo "Closing the app window stops the server."
echo

"$build_dir/shell/quillorn"
