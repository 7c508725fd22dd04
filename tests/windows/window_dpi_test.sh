#!/usr/bin/env bash
# The real window (on the stand-in web view) at two scales (100 % and 125 %) under Wine and Xvfb: its inner
# size, least size and icons, measured by the test program from inside the prefix; a
# picture of each for people in ARTIFACTS/.
# usage: window_dpi_test.sh quillorn-web-view-tests.exe ARTIFACTS   (WINEPREFIX set by ctest)
set -euo pipefail
program=$1
artifacts=$2
mkdir -p "$artifacts"
wine=/usr/lib/wine/wine64

set_dpi() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
  # The scale is read when a program starts; a fresh server reads the registry anew.
  /usr/lib/wine/wineserver -w
}
trap 'set_dpi 96' EXIT

# 125 %: at 150 % the 1200 × 800 window is taller than the 1920 × 1080 test screen, and
# the system keeps windows within the screen.
for dpi in 96 120; do
  set_dpi "$dpi"
  picture="$artifacts/window-dpi-$dpi.bmp"
  rm -f "$picture"
  QUILLORN_EXPECTED_DPI=$dpi QUILLORN_WINDOW_PICTURE="Z:${picture//\//\\}" \
    "$wine" "$program" --gtest_filter='WindowOnWine.*' --gtest_brief=1
  echo "window at $dpi dpi: measured; picture in $picture"
done
