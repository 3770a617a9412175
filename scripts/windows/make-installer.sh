#!/usr/bin/env bash
# Makes Olvenar's Windows installer, olvenar-<version>-setup.exe, with NSIS (package nsis) from
# a build of the whole program (the windows-qt preset's folder). Prints the installer's path.
#
# The installer holds olvenar.exe, the Qt plugins that Qt loads by name at run time (the
# windows platform and the style), and every DLL that these import from Qt, ICU and the
# compiler's runtime, found by walking their imports (objdump -p), so that a DLL that a new
# dependency brings is never left out. DLLs that the imports name and none of those folders
# holds belong to Windows itself. It installs into Program Files, adds a Start menu entry and an
# uninstaller, and registers the uninstaller with Windows; the uninstaller removes all of it.
#
#   scripts/windows/make-installer.sh BUILD_FOLDER     (OLVENAR_WINDOWS_SDK names Qt and ICU)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/windows/common.sh

build=${1:?usage: $0 BUILD_FOLDER}
sdk=${OLVENAR_WINDOWS_SDK:?OLVENAR_WINDOWS_SDK names the Qt and ICU for Windows}
program="$build/olvenar.exe"
[ -f "$program" ] || fail "no $program: build the windows-qt preset first."
command -v makensis >/dev/null || fail "makensis is missing (package nsis)."
version=$(sed -n 's/.*kProgramVersion\[\] = "\([0-9.]*\)".*/\1/p' ui/program/program_version.h)

stage="$build/installer/files"
rm -rf "$build/installer"
mkdir -p "$stage"
mapfile -t dll_folders < <(windows_dll_folders "$sdk")

# The plugins, in the folders beside the program where Qt looks for them.
cp "$program" "$stage/"
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
  [ -f "$sdk/qt/plugins/$plugin" ] || fail "Qt for Windows has no plugin $plugin."
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$sdk/qt/plugins/$plugin" "$stage/$plugin"
done

# The DLLs named in a file's imports.
imports() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}
# The folder of ours that holds a DLL (Windows matches DLL names without regard to case).
find_dll() {
  local folder
  for folder in "${dll_folders[@]}"; do
    [ -d "$folder" ] || continue
    find "$folder" -maxdepth 1 -iname "$1" -print -quit | grep . && return 0
  done
  return 1
}
# Walks the imports of every file to copy, breadth first, copying each DLL found once.
queue=("$stage/olvenar.exe" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
declare -A seen=()
system_dlls=()
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    if found=$(find_dll "$dll"); then
      cp "$found" "$stage/"
      queue+=("$stage/$(basename "$found")")
    else
      system_dlls+=("$dll")
    fi
  done < <(imports "$file")
done
echo "make-installer: with $(cd "$stage" && find . -name '*.dll' | sort | tr '\n' ' ')" >&2
echo "make-installer: from Windows itself: ${system_dlls[*]}" >&2

# The lists that the NSIS script includes: each folder with its files, and their removal.
installer="$PWD/$build/olvenar-$version-setup.exe"
lists="$build/installer"
windows_name() {
  local name=${1#.}
  name=${name#/}
  echo "\$INSTDIR${name:+\\${name//\//\\}}"
}
: >"$lists/install-files.nsh"
: >"$lists/remove-files.nsh"
while read -r folder; do
  echo "SetOutPath \"$(windows_name "$folder")\"" >>"$lists/install-files.nsh"
  while read -r file; do
    echo "File \"$(realpath "$stage/$file")\"" >>"$lists/install-files.nsh"
    echo "Delete \"$(windows_name "$file")\"" >>"$lists/remove-files.nsh"
  done < <(cd "$stage" && find "$folder" -maxdepth 1 -type f | sort)
done < <(cd "$stage" && find . -type d | sort)
while read -r folder; do
  echo "RMDir \"$(windows_name "$folder")\"" >>"$lists/remove-files.nsh"
done < <(cd "$stage" && find . -mindepth 1 -type d | sort -r)
makensis -V2 -DVERSION="$version" -DOUTFILE="$installer" -DLISTS="$(realpath "$lists")" \
  packaging/windows/olvenar.nsi >&2 || fail "makensis could not make the installer."
echo "$installer"
