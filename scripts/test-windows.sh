#!/usr/bin/env bash
# Builds the window-free logic and the Windows platform parts that need no Qt for 64-bit
# Windows with MinGW-w64 (into build-mingw/), and runs their tests under Wine: the registry
# suite against Wine's registry, real cmd.exe commands, the ANSI code page under a Western
# (1252) and a Japanese (932) locale. Wine gets a prefix of its own in build-mingw/, never
# ~/.wine, and runs without a display. If Wine cannot start, this says so and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --all

fail() {
  echo "test-windows: $*" >&2
  exit 1
}

build=build-mingw
# The "windows" preset (CMakePresets.json) builds into build-mingw.
cmake --preset windows >/dev/null
cmake --build --preset windows -j2

wine=$(command -v wine64 || command -v wine || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -n "$wine" ] || fail "Wine is not installed (package wine64): the Windows tests cannot run."

# The locales under which Wine runs the tests, made here from the system's locale sources: Wine
# takes the ANSI code page from the locale's name, but needs the locale itself to map file
# names that are not ASCII.
export LOCPATH="$PWD/$build/locale"
for locale in en_US ja_JP; do
  if [ ! -d "$LOCPATH/$locale.UTF-8" ]; then
    mkdir -p "$LOCPATH"
    localedef -i "$locale" -c -f UTF-8 "$LOCPATH/$locale.UTF-8" ||
      fail "cannot make the locale $locale.UTF-8 (package locales)"
  fi
done

export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
# No offer to install Mono or Gecko, which would wait for an answer.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
# Leave no Wine server of this prefix running behind the tests.
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

# The first start makes the prefix, which takes some seconds.
if ! LC_ALL=en_US.UTF-8 timeout 300 "$wine" wineboot --init >"$build/wineboot.log" 2>&1; then
  cat "$build/wineboot.log" >&2
  fail "Wine could not start ($wine wineboot --init failed); the Windows tests did not run."
fi
status=0
LC_ALL=en_US.UTF-8 timeout 60 "$wine" cmd /c exit 7 >/dev/null 2>&1 || status=$?
[ "$status" = 7 ] || fail "Wine started, but cmd.exe under it does not run (status $status)."

ctest --test-dir "$build" --output-on-failure -j2

# The Qt program cannot be linked for Windows here (Debian has no Qt for MinGW), but every
# source of the platform layer, the windows and main.cpp must at least compile for Windows.
# Debian's Qt and ICU headers stand in for Windows builds of them (Qt's headers choose their
# Windows parts from the compiler's own macros), so a POSIX-only call left outside the platform
# layer, or a Windows file that no longer fits its interface, fails here. The files skipped
# are those that formats/ and platform/ build on POSIX only. The compiler is the one of the
# Windows build (cmake/mingw-w64-x86_64.cmake), whose POSIX threads give std::thread.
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
echo "test-windows: every source of the program compiles for Windows (syntax checked)."
