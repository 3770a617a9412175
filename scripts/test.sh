#!/usr/bin/env bash
# Installs what is missing, builds Olvenar with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, cross-builds the Windows parts and tests them under Wine
# (scripts/test-windows.sh), then fuzzes each reader of outside input for a bounded time. The
# window tests run offscreen, with their settings and folders in a temporary place; a sanitizer
# report fails the test that caused it.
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
# About a minute of fuzzing, with the same sanitizers (scripts/fuzz-check.sh).
scripts/fuzz-check.sh
