#!/usr/bin/env bash
# Installs what is missing, builds Olvenar (build/olvenar) and starts it.
# On a machine without a display it starts the tool on a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A unity build (the sources of each library compiled as a few large files) parses Qt's headers
# once per batch instead of once per source: about 40% less compiler time on a cold build.
# The desktop files (manual page, icons, package) are the package's business (scripts/package.sh).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOLVENAR_TESTS=OFF \
  -DCMAKE_UNITY_BUILD=ON -DOLVENAR_DESKTOP_FILES=OFF >/dev/null
cmake --build build --target olvenar
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Olvenar on a virtual display (xvfb-run)."
  exec xvfb-run -a build/olvenar "$@"
fi
exec build/olvenar "$@"
