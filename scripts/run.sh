#!/usr/bin/env bash
# Installs what is missing, builds Olvenar (build/olvenar) and starts it.
# On a machine without a display it starts the tool on a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOLVENAR_TESTS=OFF >/dev/null
cmake --build build --target olvenar
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Olvenar on a virtual display (xvfb-run)."
  exec xvfb-run -a build/olvenar "$@"
fi
exec build/olvenar "$@"
