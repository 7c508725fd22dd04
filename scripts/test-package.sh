#!/usr/bin/env bash
# The Debian package, end to end: builds it from a release configuration, checks it with
# the validators and its Depends field, installs it, starts the installed app on an Xvfb
# display until its first frame is on the screen, closes it, removes the package and
# checks that nothing of it is left under /usr. Needs root (or password-less sudo) and
# the test build in build/ (for the window tools).
# usage: scripts/test-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

as_root=()
((EUID == 0)) || as_root=(sudo -n)

dir=build/package
for tool in build/shell/tests/window-pixels build/shell/tests/close-window; do
  [[ -x $tool ]] || { echo "test-package: $tool is missing; build build/ first" >&2; exit 1; }
done

echo "-- building the package"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORN_TEST_BUILD=OFF -DQUILLORN_BUILD_TESTS=OFF \
  -DQUILLORN_DIST_DIR="$PWD/$dir/dist" >/dev/null
cmake --build "$dir" -j2
rm -f "$dir"/quillorn_*.deb
(cd "$dir" && cpack >/dev/null)
version=$(sed -n 's/^project(quillorn VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb="$dir/quillorn_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { echo "test-package: $deb was not made (found: $(ls "$dir"/*.deb 2>/dev/null))" >&2; exit 1; }

failures=0
check() { # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

echo "-- checking the package"
check "desktop entry is valid" desktop-file-validate packaging/com.quillorn.app.desktop
check "AppStream metadata is valid" appstreamcli validate --no-net --pedantic "$dir/packaging/com.quillorn.app.metainfo.xml"
check "lintian finds no errors" lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "     Depends: $depends"
for needed in 'libwebkit2gtk-4\.1-0 \(>=' 'libgtk-3-0 \(>=' 'libc6 \(>=' libgl1-mesa-dri gstreamer1\.0-plugins-good \
  gstreamer1\.0-plugins-bad gstreamer1\.0-libav gstreamer1\.0-gl; do
  check "Depends names ${needed//\\/}" grep -Eq "(^|, )${needed}" <<<"$depends"
done
check "the package version is the project's" test "$(dpkg-deb -f "$deb" Version)" = "$version"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/quillorn ./usr/share/man/man1/quillorn.1.gz ./usr/share/applications/com.quillorn.app.desktop ./usr/share/metainfo/com.quillorn.app.metainfo.xml
  ./usr/share/doc/quillorn/copyright ./usr/share/doc/quillorn/changelog.gz)
for size in 16 24 32 48 64 72 96 128 256; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/com.quillorn.app.png"); done
for file in "${expected[@]}"; do
  check "the package holds $file" grep -qxF "$file" <<<"$contents"
done

echo "-- installing, starting, closing, removing"
# The desktop and icon caches are the system's own indexes, rewritten by triggers on every
# install; they are checked for traces of the package instead of being compared.
snapshot() { find /usr -xdev \( -name icon-theme.cache -o -name mimeinfo.cache \) -prune -o -print | sort; }
before=$(mktemp)
after=$(mktemp)
home=$(mktemp -d)
trap 'rm -rf "$before" "$after" "$home"; "${as_root[@]}" dpkg --purge quillorn >/dev/null 2>&1 || true' EXIT
snapshot >"$before"

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "./$deb" >/dev/null
check "installed as version $version" test "$(dpkg-query -W -f='${Version}' quillorn)" = "$version"
check "/usr/bin/quillorn is executable" test -x /usr/bin/quillorn

HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
  check "the installed app draws its first frame and ends with status 0 when closed" \
  scripts/with-xvfb.sh node scripts/package/first-frame.mjs /usr/bin/quillorn

"${as_root[@]}" dpkg --purge quillorn >/dev/null
snapshot >"$after"
check "nothing of the package is left in /usr" diff "$before" "$after"
check "the system's caches do not name the package" \
  bash -c '! grep -rlsa com.quillorn.app /usr/share/applications/mimeinfo.cache /usr/share/icons/hicolor/icon-theme.cache'

echo "$failures failed"
((failures == 0))
