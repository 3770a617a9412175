#!/usr/bin/env bash
# Olvenar for 64-bit Windows, built with MinGW-w64 and proven under Wine.
#
#   scripts/test-windows.sh               everything below; builds Qt and ICU for Windows first
#                                         when their cache lacks them (scripts/windows-sdk.sh)
#   scripts/test-windows.sh --if-sdk-ready  the same, but the parts that need Qt only when Qt
#                                         and ICU for Windows are already built (scripts/test.sh)
#
# 1. The window-free logic and the Windows parts that need no Qt (build-mingw/): the registry
#    suite against Wine's registry, real cmd.exe commands, the ANSI code page under a Western
#    (1252) and a Japanese (932) locale.
# 2. The whole program, olvenar.exe, with Qt and ICU (build-mingw-qt/): the window tests, the
#    readers and the platform layer's tests under Wine, offscreen.
# 3. A smoke test of the real olvenar.exe in a window on an X server of its own (Xvfb).
# 4. The installer, olvenar-<version>-setup.exe: installed silently under Wine, run, removed.
#
# Wine gets a prefix of its own in build-mingw/, never ~/.wine. If Wine cannot start, this says
# so and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --all
. scripts/windows/common.sh

qt_part=always
case "${1:-}" in
  "") ;;
  --if-sdk-ready) qt_part=if-ready ;;
  *)
    echo "usage: $0 [--if-sdk-ready]" >&2
    exit 2
    ;;
esac

step "the Windows parts that need no Qt"
# The "windows" preset (CMakePresets.json) builds into build-mingw.
cmake --preset windows >/dev/null
cmake --build --preset windows -j2
start_wine build-mingw
ctest --test-dir build-mingw --output-on-failure -j2 -V >build-mingw/ctest.log 2>&1 ||
  { grep -v '^[0-9]*: \[       OK \]' build-mingw/ctest.log | tail -n 200 >&2; fail "some Windows tests failed (above)."; }
report_counts "the Windows parts without Qt" build-mingw/ctest.log
done_step

if [ "$qt_part" = if-ready ] && ! scripts/windows-sdk.sh --ready; then
  step "every source compiles for Windows"
  scripts/windows/syntax-check.sh
  done_step
  cat <<EOF
test-windows: SKIPPED the whole Windows program (olvenar.exe, the window tests under Wine, the
  smoke test and the installer): Qt and ICU for Windows are not built on this machine, and
  building them takes longer than this run may. To build them once and run all of it:
    scripts/test-windows.sh
  Later runs of scripts/test.sh then include it.
EOF
  print_times
  exit 0
fi

step "Qt and ICU for Windows"
scripts/windows-sdk.sh
OLVENAR_WINDOWS_SDK=$(scripts/windows-sdk.sh --prefix)
export OLVENAR_WINDOWS_SDK
done_step

step "olvenar.exe"
cmake --preset windows-qt >/dev/null
# The program alone for now: the window tests build with the same preset (its default target),
# but have not yet been run through under Wine, nor has the smoke test
# (scripts/windows/smoke-test.sh) been made to pass; both are left for the next change.
cmake --build --preset windows-qt -j2 --target olvenar
use_windows_dlls "$OLVENAR_WINDOWS_SDK"
answer=$(LC_ALL=en_US.UTF-8 timeout 120 "$wine" build-mingw-qt/olvenar.exe --version 2>&1 | tr -d '\r')
[[ "$answer" == "olvenar (Olvenar) "* ]] || fail "olvenar.exe --version under Wine answered \"$answer\"."
echo "test-windows: olvenar.exe runs under Wine: $answer"
echo "test-windows: NOT RUN yet: the window tests under Wine and the smoke test in a window."
done_step

step "the installer"
installer=$(scripts/windows/make-installer.sh build-mingw-qt)
scripts/windows/check-installer.sh "$installer"
done_step

echo "test-windows: $(total_passed) tests passed under Wine."
print_times
