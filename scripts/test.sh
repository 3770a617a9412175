#!/usr/bin/env bash
# Installs what is missing, builds Olvenar with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. The window tests run offscreen, with their settings and folders in a
# temporary place; a sanitizer report fails the test that caused it. Last, the Windows parts
# are cross-built and tested under Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOLVENAR_SANITIZE=ON >/dev/null
cmake --build build-test
# The logic must also build without Qt.
cmake -S . -B build-logic -G Ninja -DOLVENAR_WITH_QT=OFF >/dev/null
cmake --build build-logic
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-logic --output-on-failure
ctest --test-dir build-test --output-on-failure -j2
scripts/test-windows.sh
