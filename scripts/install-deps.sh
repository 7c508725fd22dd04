#!/usr/bin/env bash
# Installs whatever the build, the app and the test suites need and this machine lacks:
# Debian packages first (only the missing ones), then the pinned npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ pkg-config git ca-certificates
  libbrotli-dev nlohmann-json3-dev libglib2.0-dev libsoup-3.0-dev libwebkit2gtk-4.1-dev libsecret-1-dev libfontconfig-dev
  # tests and measurements
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang-14 libclang-rt-14-dev hyperfine
  chromium xvfb xauth webkit2gtk-driver dbus-daemon
  # the real-app tests find, read and close the start-up failure dialog
  xdotool x11-utils
  # the Debian package: its library dependencies and its checks
  dpkg-dev desktop-file-utils appstream lintian
  # a secret service for the session token tests, and gdbus to see it is up
  gnome-keyring libglib2.0-bin
  # the real-app tests click with the pointer and read the app's menus from its
  # accessibility tree (with Debian's /usr/bin/python3)
  xdotool at-spi2-core gir1.2-atspi-2.0 python3-gi
  # the web view's runtime: GL for the web process, its sandbox, codecs for lesson media,
  # fonts (text and the emoji the views show as icons)
  libgl1-mesa-dri bubblewrap gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-gl
  fonts-dejavu-core fonts-noto-color-emoji
  # the demo content server makes its sample media at its first start: video, audio and
  # pictures with ffmpeg, spoken sentences with espeak-ng, PDF documents with groff
  ffmpeg espeak-ng groff
  # the Windows build (scripts/build-windows.sh): the cross compiler and resource compiler,
  # the icon maker, the installer maker; its tests: Wine (64-bit only) and pefile for
  # Debian's /usr/bin/python3. Brotli's source comes with apt-get source (dpkg-dev above),
  # GoogleTest's from googletest above.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 icoutils nsis wine64 python3-pefile
)
if ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

# The Windows build fetches Brotli's Debian source package (cmake/WindowsDependencies.cmake).
source_entry=/etc/apt/sources.list.d/quillorn-deb-src.sources
source_entry_text='Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
update_needed=false
if [[ "$(cat "$source_entry" 2>/dev/null)" != "$source_entry_text" ]]; then
  echo "install-deps: adding the bookworm source packages to apt ($source_entry)"
  printf '%s\n' "$source_entry_text" >"$source_entry"
  update_needed=true
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})) || $update_needed; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
fi
if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows build restores the WebView2 SDK from NuGet with the .NET SDK, which is no
# Debian package.
if ! command -v dotnet >/dev/null 2>&1; then
  echo "install-deps: the .NET SDK (the dotnet command) is missing; the Windows build needs it to restore the WebView2 SDK from NuGet. Install the .NET SDK and run this again." >&2
  exit 1
fi

scripts/npm-ci-if-needed.sh
