#!/usr/bin/env bash
# Proves Olvenar's Windows installer under Wine, as a user's silent install would go: installs
# it (/S), runs the installed olvenar.exe --version from a console, removes it with its own
# uninstaller, and checks that nothing of it is left: no file, no Start menu entry, no
# registration with Windows. Runs in the Wine prefix of the caller (WINEPREFIX, start_wine).
#
#   scripts/windows/check-installer.sh INSTALLER
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/windows/common.sh

installer=${1:?usage: $0 INSTALLER}
[ -n "${WINEPREFIX:-}" ] || fail "check-installer: WINEPREFIX is not set (start_wine)."
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
version=$(sed -n 's/.*kProgramVersion\[\] = "\([0-9.]*\)".*/\1/p' ui/program/program_version.h)
folder="$WINEPREFIX/drive_c/Program Files/Olvenar"
menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Olvenar.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Olvenar'
# Only the DLLs that the installer carries, not those of the build's WINEPATH.
unset WINEPATH

rm -rf "$folder"
LC_ALL=en_US.UTF-8 timeout 300 "$wine" "$installer" /S || fail "the installer failed under Wine."
"$wineserver" -w
[ -f "$folder/olvenar.exe" ] || fail "the installer left no olvenar.exe in $folder."
[ -f "$folder/platforms/qwindows.dll" ] || fail "the installer left out Qt's windows platform."
[ -f "$menu_entry" ] || fail "the installer made no Start menu entry."
LC_ALL=en_US.UTF-8 "$wine" reg query "$key" /v UninstallString >/dev/null 2>&1 ||
  fail "the installer did not register its uninstaller with Windows ($key)."

# From a console, as a user types it: the answer must reach that console, although olvenar.exe
# is a window program. The installed DLLs alone must do: no WINEPATH.
answer=$(cd "$folder" && LC_ALL=en_US.UTF-8 timeout 120 "$wine" cmd /c 'olvenar.exe --version' 2>&1 | tr -d '\r')
[ "$answer" = "olvenar (Olvenar) $version" ] ||
  fail "the installed olvenar.exe --version answered \"$answer\", not \"olvenar (Olvenar) $version\"."
echo "test-windows: the installed olvenar.exe --version answers: $answer"

# The uninstaller copies itself away and returns at once: the Wine server says when it is done.
LC_ALL=en_US.UTF-8 timeout 300 "$wine" "C:\\Program Files\\Olvenar\\uninstall.exe" /S ||
  fail "the uninstaller failed under Wine."
"$wineserver" -w
left=()
[ -e "$folder" ] && left+=("the folder $folder: $(find "$folder" | head -n 5 | tr '\n' ' ')")
[ -e "$menu_entry" ] && left+=("the Start menu entry")
LC_ALL=en_US.UTF-8 "$wine" reg query "$key" >/dev/null 2>&1 && left+=("the registry key $key")
[ ${#left[@]} -eq 0 ] || fail "the uninstaller left: ${left[*]}"
echo "test-windows: the installer installs, runs and uninstalls under Wine, and leaves nothing."
