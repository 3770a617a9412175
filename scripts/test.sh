#!/usr/bin/env bash
# Installs what is missing, builds Olvenar with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, cross-builds the Windows parts and tests them under Wine
# (scripts/test-windows.sh), then fuzzes each reader of outside input for a bounded time. The
# window tests run offscreen, with their settings and folders in a temporary place; a sanitizer
# report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --all
# The presets (CMakePresets.json) give the folders and options: build-test, build-logic.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
# The core must also build without Qt.
cmake --preset core >/dev/null
cmake --build --preset core
ctest --preset core
ctest --preset sanitize
# Without Qt and ICU for Windows at hand, the Windows step builds and tests only the parts that
# need no Qt: building those takes longer than this run may (scripts/windows-sdk.sh).
scripts/test-windows.sh --if-sdk-ready
# About a minute of fuzzing, with the same sanitizers (scripts/fuzz-check.sh).
scripts/fuzz-check.sh
