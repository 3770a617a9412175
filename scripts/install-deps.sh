#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Olvenar need.
# Safe to run again: it only installs what is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The program on a real X server in the tests: Qt's X11 plugin, and xwininfo to read titles.
  xvfb xauth qt6-qpa-plugins x11-utils fonts-noto-cjk
  vim-nox
  # The change a filter made, checked against the tools it must agree with (diff, patch), and
  # measured against Debian's C++ diff library (bench/bench_diff.cpp).
  diffutils patch libdtl-dev
  # The sandbox that previews ("自動実行") run in; its tests run harmful commands in it.
  bubblewrap
  clang libclang-rt-14-dev
  # The Windows build and its tests: the MinGW-w64 cross compiler, GoogleTest's sources
  # (libgtest-dev), Wine, and the locale sources from which the tests' locales are made.
  mingw-w64 wine64 locales
  # The desktop application: Qt's translations of its own dialogs, the manual page (help2man),
  # the validators of the desktop entry and the metainfo, the Debian package (dpkg-shlibdeps,
  # file) and the fresh Debian root that scripts/package-test.sh installs it on.
  qt6-translations-l10n help2man desktop-file-utils appstream dpkg-dev file debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
