#!/usr/bin/env bash
# Installs what is missing, builds Olvenar (build/olvenar) and starts it.
# On a machine without a display: xvfb-run -a scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOLVENAR_TESTS=OFF >/dev/null
cmake --build build --target olvenar
exec build/olvenar "$@"
