#!/usr/bin/env bash
# The developers' quick loop: builds the sanitized tree (the "sanitize" preset, build-test/) and
# runs its tests offscreen, without the Windows step under Wine and without fuzzing. The full
# test command is scripts/test.sh. Arguments go to ctest, e.g. `scripts/quick-test.sh -R RunCycle`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --all
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize "$@"
