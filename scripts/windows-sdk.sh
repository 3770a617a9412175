#!/usr/bin/env bash
# Builds the Qt and ICU that Olvenar's Windows program links, for 64-bit Windows, from Debian's
# own source packages (qt6-base, icu), with Debian's MinGW-w64 compiler (posix threads).
#
#   scripts/windows-sdk.sh            build, unless a matching build is already in the cache
#   scripts/windows-sdk.sh --prefix   print the folder it builds into, and build nothing
#   scripts/windows-sdk.sh --ready    succeed only when that folder holds a finished build
#
# The build lands in /var/cache/olvenar-windows-sdk/<versions> (OLVENAR_WINDOWS_SDK_CACHE
# moves the cache), outside the clone, so that every clone and every rebuild of the program
# share it. A stamp file holds the source versions, the compiler's version and this script's own
# hash: when any of them changes, the folder is built again. The heavy builds run at the lowest
# priority with two jobs, so that they use only what other builds on the machine leave idle.
#
# Qt holds only what the program and its tests use: Core, Gui, Widgets, Concurrent, Test, and
# the windows and offscreen platform plugins; its host tools (moc, rcc, uic) are Debian's own
# (qt6-base-dev-tools), of the same version. ICU holds its common library (converters) and
# i18n (the charset detector), with their data.
set -euo pipefail
script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"

fail() {
  echo "windows-sdk: $*" >&2
  exit 1
}

cache=${OLVENAR_WINDOWS_SDK_CACHE:-/var/cache/olvenar-windows-sdk}
target=x86_64-w64-mingw32
cc=$target-gcc-posix
cxx=$target-g++-posix
jobs=2
heavy=(nice -n 19)

# The source versions come from apt's source index: the entry below is this script's own and
# adds Debian's source packages of the release the machine runs. Nothing else of apt's setup
# is touched.
apt_entry=/etc/apt/sources.list.d/olvenar-windows-sdk-src.sources
add_source_entry() {
  [ -f "$apt_entry" ] && return
  . /etc/os-release
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" tee "$apt_entry" >/dev/null <<EOF
# Debian's source packages, from which scripts/windows-sdk.sh of Olvenar builds Qt and ICU.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${sudo[@]}" apt-get update -qq
}

# The Qt version must equal the host tools' version: the build runs Debian's moc and rcc.
host_qt_version() {
  dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null
}
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

folder_for() {
  local qt=$1 icu=$2
  echo "$cache/qt-${qt%%+*}-icu-${icu%%-*}"
}

stamp_text() {
  local qt=$1 icu=$2
  printf 'qt6-base %s\nicu %s\ncompiler %s (%s)\nscript %s\n' "$qt" "$icu" \
    "$("$cxx" --version | head -n 1)" \
    "$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null)" \
    "$(sha256sum "$script" | cut -d' ' -f1)"
}

mode=${1:-build}
case "$mode" in
  build | --prefix | --ready) ;;
  *)
    echo "usage: $0 [--prefix | --ready]" >&2
    exit 2
    ;;
esac

qt_version=$(host_qt_version)
[ -n "$qt_version" ] || fail "Debian's Qt host tools are missing (package qt6-base-dev-tools)."
if [ "$mode" != build ] && [ ! -f "$apt_entry" ]; then
  # Without the source index the versions are unknown; nothing can have been built yet.
  [ "$mode" = --ready ] && exit 1
fi
[ "$mode" = build ] && add_source_entry
icu_version=$(source_version icu)
qt_source_version=$(source_version qt6-base)
[ -n "$icu_version" ] && [ -n "$qt_source_version" ] ||
  { [ "$mode" = --ready ] && exit 1; fail "apt offers no sources of qt6-base and icu."; }
[ "$qt_source_version" = "$qt_version" ] ||
  fail "the sources offer Qt $qt_source_version, the host tools are $qt_version: they must match."

prefix=$(folder_for "$qt_version" "$icu_version")
stamp="$prefix/stamp"
case "$mode" in
  --prefix)
    echo "$prefix"
    exit 0
    ;;
  --ready)
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(stamp_text "$qt_version" "$icu_version")" ]
    exit
    ;;
esac

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(stamp_text "$qt_version" "$icu_version")" ]; then
  echo "windows-sdk: Qt and ICU for Windows are ready in $prefix"
  exit 0
fi

mkdir -p "$cache"
rm -rf "$prefix"
work="$cache/work"
rm -rf "$work"
mkdir -p "$work" "$prefix"

# A line per part, and how long it took.
timings=()
started_part=0
part() {
  started_part=$SECONDS
  echo "windows-sdk: $*"
}
done_part() {
  local seconds=$((SECONDS - started_part))
  timings+=("$(printf '%-28s %3d min %02d s' "$1" $((seconds / 60)) $((seconds % 60)))")
  echo "windows-sdk: ${timings[-1]}"
}

part "fetching the sources of qt6-base $qt_version and icu $icu_version"
(cd "$work" && apt-get source -qq "qt6-base=$qt_version" "icu=$icu_version" >/dev/null 2>"$work/apt-source.log") ||
  { cat "$work/apt-source.log" >&2; fail "apt-get source failed."; }
qt_source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
icu_source=$(find "$work" -maxdepth 1 -type d -name 'icu-*' | head -n 1)/source
[ -d "$qt_source" ] && [ -d "$icu_source" ] || fail "the unpacked sources are not where expected."
done_part "sources"

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
ccache=$(command -v ccache || true)

# ICU for Windows is built with ICU's own tools running on this machine, from a build of it for
# the host.
part "ICU for the host (its tools)"
mkdir -p "$work/icu-host"
(cd "$work/icu-host" &&
  CC="${ccache:+$ccache }gcc" CXX="${ccache:+$ccache }g++" "$icu_source/configure" \
    --disable-tests --disable-samples --disable-extras --disable-layoutex \
    >configure.log 2>&1 &&
  "${heavy[@]}" make -j"$jobs" >make.log 2>&1) ||
  fail "the host build of ICU failed: see $work/icu-host/"
done_part "ICU host tools"

part "ICU for Windows"
mkdir -p "$work/icu-windows"
(cd "$work/icu-windows" &&
  CC="${ccache:+$ccache }$cc" CXX="${ccache:+$ccache }$cxx" "$icu_source/configure" \
    --host=$target --with-cross-build="$work/icu-host" --prefix="$prefix/icu" \
    --disable-tests --disable-samples --disable-extras --disable-layoutex --disable-tools \
    --disable-icuio --enable-shared --disable-static >configure.log 2>&1 &&
  "${heavy[@]}" make -j"$jobs" >make.log 2>&1 &&
  make install >install.log 2>&1) ||
  fail "the Windows build of ICU failed: see $work/icu-windows/"
done_part "ICU for Windows"

# Qt: every module and feature the program does not use is off, which also keeps its build
# short. Its bundled libraries (zlib, PCRE2, FreeType, HarfBuzz, libpng) are built in, so that
# the DLLs need nothing beside the compiler's runtime. ICU stays out of Qt: Windows gives Qt
# what it would take from ICU, and the program uses ICU itself.
part "Qt for Windows"
# Debian's source package leaves out the header of WinTab, the legacy tablet interface of
# Wacom's drivers (its licence forbids changes). The windows platform is built without it:
# tablets and pens still reach the program through Windows' own pointer messages.
windows_platform="$qt_source/src/plugins/platforms/windows"
if [ ! -f "$qt_source/src/3rdparty/wintab/wintab.h" ]; then
  sed -i 's/QT_CONFIG(tabletevent)/0 \/\* no WinTab header \*\//' "$windows_platform/qwindowscontext.cpp"
  sed -i '/#  include "qwindowstabletsupport.h"/d' "$windows_platform/qwindowspointerhandler.cpp"
  sed -i 's/CONDITION QT_FEATURE_tabletevent$/CONDITION QT_FEATURE_tabletevent AND EXISTS "${QtBase_SOURCE_DIR}\/src\/3rdparty\/wintab\/wintab.h"/' \
    "$windows_platform/CMakeLists.txt"
fi
# With OpenGL off, Qt 6.4 still marks OpenGL as loaded at run time (dynamicgl), and the
# windows platform then asks for an OpenGL context that is not there.
sed -i 's/QT_CONFIG(dynamicgl)/(QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl))/' \
  "$windows_platform/qwindowswindow.cpp"
# Likewise Qt Gui builds its DirectWrite font database only with Direct2D, which is off, but
# the windows platform would use it whenever DirectWrite 3 is there: it keeps to GDI's fonts.
sed -i 's/QT_CONFIG(directwrite3)/(QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d))/' \
  "$windows_platform/qwindowsintegration.cpp"
off=(
  network sql xml dbus opengl printsupport vulkan icu zstd openssl
  jpeg system_jpeg system_zlib system_pcre2 system_freetype system_harfbuzz system_png
  system_doubleconversion direct2d pdf textodfwriter sessionmanager
  androiddeployqt windeployqt macdeployqt qmake
  sql_sqlite sql_odbc sql_psql sql_mysql
)
qt_options=()
for feature in "${off[@]}"; do qt_options+=("-DFEATURE_$feature=OFF"); done
mkdir -p "$work/qt-windows"
(cd "$work/qt-windows" &&
  cmake -G Ninja "$qt_source" \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DCMAKE_RC_COMPILER=$target-windres \
    ${ccache:+-DCMAKE_C_COMPILER_LAUNCHER=$ccache -DCMAKE_CXX_COMPILER_LAUNCHER=$ccache} \
    -DCMAKE_FIND_ROOT_PATH=/usr/$target \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix/qt" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_pkg_config=OFF \
    "${qt_options[@]}" >configure.log 2>&1 &&
  "${heavy[@]}" cmake --build . -j"$jobs" >build.log 2>&1 &&
  cmake --install . >install.log 2>&1) ||
  fail "the Windows build of Qt failed: see $work/qt-windows/"
done_part "Qt for Windows"

stamp_text "$qt_version" "$icu_version" >"$stamp"
rm -rf "$work"
echo "windows-sdk: Qt and ICU for Windows are in $prefix; time taken:"
printf '  %s\n' "${timings[@]}"
