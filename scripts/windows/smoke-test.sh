#!/usr/bin/env bash
# The real olvenar.exe under Wine, in a window of Qt's windows platform on an X server of its
# own (Xvfb), driven as a user drives it: it opens a Japanese text given in code page 932, a
# click picks a .bat script in the script pane, Ctrl+Return runs it through cmd.exe. Under a
# Japanese locale the exchange files are in code page 932, so the script must receive the text
# as 932 bytes and give back 932 bytes that the window shows as the same Japanese. What the
# window shows is copied (Ctrl+A, Ctrl+C) and read from the X clipboard, which Wine shares.
# Then the registry must hold what the run left: the script pane's folder.
#
#   scripts/windows/smoke-test.sh PROGRAM      (in the Wine prefix of start_wine, with WINEPATH)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/windows/common.sh

program=$(realpath "${1:?usage: $0 PROGRAM}")
[ -n "${WINEPREFIX:-}" ] || fail "smoke test: WINEPREFIX is not set (start_wine)."
for tool in Xvfb xdotool xclip; do
  command -v $tool >/dev/null || fail "smoke test: $tool is missing (packages xvfb, xdotool, xclip)."
done
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

work="$(dirname "$program")/smoke"
rm -rf "$work"
mkdir -p "$work/scripts" "$work/texts"
# The script reads a line of text from its standard input, as every filter does (set /p: the
# tools that read whole texts, sort and findstr, Wine 8 lacks or only stubs), keeps the bytes it
# was given in a file beside it, and writes the line back in brackets after a heading.
printf '@echo off\r\nsetlocal EnableDelayedExpansion\r\nset /p line=\r\necho !line!>"%%~dp0received.txt"\r\necho 結果:[!line!]\r\n' |
  iconv -f UTF-8 -t CP932 >"$work/scripts/brackets.bat"
printf '日本語の行です\r\n' | iconv -f UTF-8 -t CP932 >"$work/texts/input.txt"
expected_received=$(od -An -tx1 <"$work/texts/input.txt")
expected_result='結果:[日本語の行です]'

windows_path() {
  echo "Z:${1//\//\\}"
}
key='HKCU\Quendrell\Tarnwhisk\BatchDir'
LC_ALL=ja_JP.UTF-8 "$wine" reg delete 'HKCU\Quendrell' /f >/dev/null 2>&1 || true

# An X server of its own, on the first free display from :91.
display=91
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${olvenar:-}" ] && kill "$olvenar" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.2; done

# The script pane starts in the folder the program starts in, when none is remembered.
(cd "$work/scripts" && LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=windows \
  exec "$wine" "$program" "$(windows_path "$work/texts/input.txt")") >"$work/olvenar.log" 2>&1 &
olvenar=$!

window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^Olvenar' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { cat "$work/olvenar.log" >&2; fail "smoke test: olvenar.exe showed no window."; }
sleep 3

# Where the layout puts the script pane's file list and the result area, in pixels of the
# client area (15 twips to a pixel): the first file of the list, and a place in the result.
# Real input (XTEST) into the focused window: Wine takes no events sent to a window alone.
xdotool windowfocus --sync "$window" 2>/dev/null || true
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.5
}
click 40 378
xdotool key ctrl+Return
# The script ends at once; the window then loads its result.
received=""
for _ in $(seq 100); do
  [ -s "$work/scripts/received.txt" ] && received=$(od -An -tx1 <"$work/scripts/received.txt") && break
  sleep 0.2
done
[ "$received" = "$expected_received" ] ||
  fail "smoke test: the script received \"$received\", not the text in code page 932 \"$expected_received\"."
sleep 2
click 400 400
xdotool key ctrl+a ctrl+c
sleep 1
shown=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | sed -e '$a\' | sed -e '/^$/d')
[ "$shown" = "$expected_result" ] ||
  fail "smoke test: the window shows \"$shown\" as the result, not \"$expected_result\"."

# The run left the script pane's folder in the registry, as the program's next start reads it.
stored=$(LC_ALL=ja_JP.UTF-8 "$wine" reg query "$key" /v StringValue 2>/dev/null | tr -d '\r' |
  sed -n 's/.*StringValue *REG_SZ *//p')
stored=${stored//\//\\}
[ "${stored%\\}" = "$(windows_path "$work/scripts")" ] ||
  fail "smoke test: the registry holds \"$stored\" as the script folder ($key), not $(windows_path "$work/scripts")."
echo "test-windows: smoke test passed: a .bat script ran through cmd.exe over a Japanese text in code page 932, and the registry holds its folder."
