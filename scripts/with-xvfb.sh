#!/usr/bin/env bash
# Runs a command on a display of its own: an Xvfb on a free display number, stopped
# however the command ends. usage: scripts/with-xvfb.sh COMMAND [ARG...]
set -euo pipefail

# Xvfb picks the display itself and writes its number to descriptor 3.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
[[ -s $display_file ]] || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
unset WAYLAND_DISPLAY XAUTHORITY

"$@"
