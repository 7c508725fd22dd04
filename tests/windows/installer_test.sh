#!/usr/bin/env bash
# The Windows installer under Wine: a silent install, a second install over it, and a
# silent uninstall that removes the program, its shortcut and its entry but keeps the
# student's data folders.
#
# usage: installer_test.sh INSTALLER EXE LOADER_DLL   (WINEPREFIX set to the shared prefix)
set -uo pipefail
installer=$1 exe=$2 loader=$3
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix to install into}"
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine=/usr/lib/wine/wine64

profile="$WINEPREFIX/drive_c/users/$(id -un)/AppData"
install_dir="$profile/Local/Programs/Quillorn"
shortcut="$profile/Roaming/Microsoft/Windows/Start Menu/Programs/Quillorn.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.quillorn.app'
roaming_data="$profile/Roaming/com.quillorn.app"
local_data="$profile/Local/com.quillorn.app"

passed=0 failed=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}
# One value of the uninstall entry, as reg prints it ("REG_SZ    Quillorn" -> "Quillorn").
entry_value() {
  "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
equals() { [[ "$1" == "$2" ]] || { echo "  got \"$1\", expected \"$2\""; return 1; }; }
entry_absent() { ! "$wine" reg query "$key" >/dev/null 2>&1; }
# Waits until a condition holds, at most 60 s: NSIS uninstallers copy themselves to a
# temporary folder and return before the copy has done its work.
eventually() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
gone() { [[ ! -e "$1" ]]; }
installed_files() { (cd "$install_dir" && ls | sort | tr '\n' ' '); }

# A clean start, whatever an earlier interrupted run left.
rm -rf "$install_dir" "$shortcut" "$roaming_data" "$local_data"
"$wine" reg delete "$key" /f >/dev/null 2>&1

echo "== silent install"
"$wine" "$installer" /S
check "installer exits 0" test $? -eq 0
check "the program is installed" cmp -s "$exe" "$install_dir/quillorn.exe"
check "the web view loader is installed beside it" cmp -s "$loader" "$install_dir/WebView2Loader.dll"
check "only the program, the loader and the uninstaller" equals "$(installed_files)" "WebView2Loader.dll quillorn.exe uninstall.exe "
check "the Start-menu shortcut exists" test -f "$shortcut"
check "the shortcut starts the installed program" grep -aq 'Programs\\Quillorn\\quillorn.exe' "$shortcut"
windows_dir='C:\users\'"$(id -un)"'\AppData\Local\Programs\Quillorn'
check "DisplayName" equals "$(entry_value DisplayName)" "Quillorn"
check "DisplayVersion" equals "$(entry_value DisplayVersion)" "0.1.0"
check "Publisher" equals "$(entry_value Publisher)" "quillorn"
check "DisplayIcon" equals "$(entry_value DisplayIcon)" "$windows_dir\\quillorn.exe,0"
check "UninstallString" equals "$(entry_value UninstallString)" "\"$windows_dir\\uninstall.exe\""
check "QuietUninstallString" equals "$(entry_value QuietUninstallString)" "\"$windows_dir\\uninstall.exe\" /S"
check "NoModify" equals "$(entry_value NoModify)" "0x1"
check "NoRepair" equals "$(entry_value NoRepair)" "0x1"
size_kib=$(( $(entry_value EstimatedSize) ))
actual_kib=$(( ($(cat "$install_dir"/* | wc -c) + 1023) / 1024 ))
check "EstimatedSize is the installed size in KiB ($size_kib, files $actual_kib)" test "$size_kib" -ge $((actual_kib - 8)) -a "$size_kib" -le $((actual_kib + 8))

echo "== install over an earlier version"
# Stands in for the earlier version's program; the new install must replace it in place.
printf 'an earlier version' >"$install_dir/quillorn.exe"
mkdir -p "$roaming_data" "$local_data/EBWebView"
printf '{"course":"kept"}' >"$roaming_data/store.json"
printf 'page data' >"$local_data/EBWebView/Local State"
"$wine" "$installer" /S
check "second installer exits 0" test $? -eq 0
check "the program is replaced in place" cmp -s "$exe" "$install_dir/quillorn.exe"
check "still only the program, the loader and the uninstaller" equals "$(installed_files)" "WebView2Loader.dll quillorn.exe uninstall.exe "
check "one entry, still this version" equals "$(entry_value DisplayVersion)" "0.1.0"

echo "== silent uninstall, as the entry's QuietUninstallString runs it"
uninstaller_windows=$(entry_value QuietUninstallString | sed -n 's/^"\(.*\)" \/S$/\1/p')
"$wine" "$uninstaller_windows" /S
check "uninstaller exits 0" test $? -eq 0
check "the program folder is removed" eventually gone "$install_dir"
check "the shortcut is removed" eventually gone "$shortcut"
check "the uninstall entry is removed" eventually entry_absent
check "the roaming data folder's store.json is kept" equals "$(cat "$roaming_data/store.json" 2>&1)" '{"course":"kept"}'
check "the local data folder is kept" equals "$(cat "$local_data/EBWebView/Local State" 2>&1)" "page data"
rm -rf "$roaming_data" "$local_data"

echo "installer: $passed passed, $failed failed"
((failed == 0))
