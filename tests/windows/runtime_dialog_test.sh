#!/usr/bin/env bash
# The Windows program under Wine, where no WebView2 runtime is installed: it shows the task
# dialog that says so (read by a helper program in the same prefix); a second start
# meanwhile hands over to the first and ends with status 0; once the dialog is closed the
# program ends abnormally with its message on standard error. The dialog's picture is kept
# for people in ARTIFACTS.
#
# usage: runtime_dialog_test.sh EXE PROBE ARTIFACTS   (WINEPREFIX set, on a display:
#        scripts/with-xvfb.sh; there is no window manager, so the probe reads the title)
set -uo pipefail
exe=$1 probe=$2 artifacts=$3
: "${WINEPREFIX:?set WINEPREFIX to the shared Wine prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine=/usr/lib/wine/wine64
mkdir -p "$artifacts"
work=$(mktemp -d)
first=
cleanup() {
  [[ -n $first ]] && kill "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}
holds() { grep -qF -- "$2" "$1" || { echo "  $1 lacks: $2"; sed 's/^/  | /' "$1"; return 1; }; }
equals() { [[ "$1" == "$2" ]] || { echo "  got \"$1\", expected \"$2\""; return 1; }; }

link='<a href="https://developer.microsoft.com/microsoft-edge/webview2/">'

"$wine" "$exe" 2>"$work/first.err" &
first=$!

"$wine" "$probe" wait Error >"$work/shown.txt" 2>&1
check "the first start shows the dialog titled Error" equals "$?" 0

# A second start on the same data folder while the dialog shows: it hands over and ends.
timeout 60 "$wine" "$exe" 2>"$work/second.err"
check "a second start ends with status 0" equals "$?" 0
check "a second start says the app is already running" holds "$work/second.err" "Quillorn is already running"

picture="$artifacts/runtime-missing-dialog.bmp"
"$wine" "$probe" close Error "Z:${picture//\//\\}" >"$work/dialog.txt" 2>&1
check "the probe read and closed the dialog" equals "$?" 0
check "the dialog says the runtime is missing" holds "$work/dialog.txt" "Could not find the WebView2 Runtime."
check "the dialog says to make sure it is installed" holds "$work/dialog.txt" "Make sure it is installed."
check "the dialog links to the runtime's download page" holds "$work/dialog.txt" "$link"
check "the dialog ends with the other account" holds "$work/dialog.txt" "You may have it installed on another user account, but it is not available for this one."
check "the dialog has an OK button" holds "$work/dialog.txt" "Button: OK"

wait "$first"
status=$?
first=
# abort() ends a Windows program with status 3.
check "the program ends abnormally once the dialog is closed" equals "$status" 3
check "standard error says why" holds "$work/first.err" "Failed to setup app: Could not find the WebView2 Runtime"
check "the picture is kept" test -s "$artifacts/runtime-missing-dialog.bmp"

echo "$passed passed, $failed failed"
((failed == 0))
