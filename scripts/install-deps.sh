#!/usr/bin/env bash
# Installs the Debian packages that Olvenar needs. Safe to run again: it only installs what is
# missing. Runs apt-get as root, or through sudo.
#
#   scripts/install-deps.sh         what building and running the tool need (scripts/run.sh)
#   scripts/install-deps.sh --all   and what the tests, the benchmarks, the Windows build and
#                                   the Debian package need (scripts/test.sh and the others)
set -euo pipefail

# Building and running: the compiler and Qt, the libraries the program links, Qt's X11 plugin
# and its translations of its own dialogs, a font for the Japanese captions, a virtual display
# for machines without one, and the sandbox of previews.
packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev libicu-dev
  qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk
  xvfb xauth
  # The sandbox that previews ("自動実行") run in.
  bubblewrap
)

if [ "${1:-}" = "--all" ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # The program on a real X server in the tests, and xwininfo to read titles.
    x11-utils
    # The editor the run-cycle benchmark compares with.
    vim-nox
    # The change a filter made, checked against the tools it must agree with (diff, patch), and
    # measured against Debian's C++ diff library (bench/bench_diff.cpp).
    diffutils patch libdtl-dev
    # The fuzzers (clang's libFuzzer).
    clang libclang-rt-14-dev
    # The Windows build and its tests: the MinGW-w64 cross compiler, GoogleTest's sources
    # (libgtest-dev), Wine, and the locale sources from which the tests' locales are made.
    mingw-w64 wine64 locales
    # The whole Windows program: its installer (NSIS), and the smoke test that drives it in a
    # window on Xvfb (xdotool) and reads what it shows from the clipboard (xclip). Qt and ICU
    # for Windows are built from Debian's sources (scripts/windows-sdk.sh: dpkg-dev unpacks them).
    nsis xdotool xclip
    # The manual page (help2man), the validators of the desktop entry and the metainfo, the
    # Debian package (dpkg-shlibdeps, file) and the fresh Debian root that
    # scripts/package-test.sh installs it on.
    help2man desktop-file-utils appstream dpkg-dev file debootstrap
  )
elif [ -n "${1:-}" ]; then
  echo "usage: $0 [--all]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
