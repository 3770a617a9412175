#!/usr/bin/env bash
# When Qt and ICU for Windows are not at hand, every source of the platform layer, the windows
# and main.cpp must at least compile for Windows. Debian's Qt and ICU headers stand in for
# Windows builds of them (Qt's headers choose their Windows parts from the compiler's own
# macros), so a POSIX-only call left outside the platform layer, or a Windows file that no
# longer fits its interface, fails here. The files skipped are those that formats/ and platform/
# build on POSIX only. The compiler is the one of the Windows build.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/windows/common.sh

build=build-mingw
qt=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
icu="$build/icu-headers"
mkdir -p "$icu" && ln -sfn /usr/include/unicode "$icu/unicode"
sources=()
for source in formats/*/*.cpp platform/*/*.cpp ui/*/*.cpp main.cpp; do
  case "$source" in
    *_posix.cpp | platform/settings/*sqlite*.cpp | formats/desktop_entry/*) ;;
    *) sources+=("$source") ;;
  esac
done
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 1 x86_64-w64-mingw32-g++-posix -std=c++20 \
  -fsyntax-only -w -I. -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" \
  -I"$qt/QtConcurrent" -I"$icu" ||
  fail "some sources of the program do not compile for Windows (above)."
echo "test-windows: every source of the program compiles for Windows (syntax checked only)."
