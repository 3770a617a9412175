#!/usr/bin/env bash
# Builds Olvenar's Debian package with CPack into build-package/ (olvenar_<version>-1_<arch>.deb):
# a release build installed under /usr, whose dependencies come from the libraries it links
# (dpkg-shlibdeps), plus the fonts of its captions and Qt's platform plugins.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --all
# A unity build, as scripts/run.sh makes.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DOLVENAR_TESTS=OFF \
  -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build-package
rm -f build-package/olvenar_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/olvenar_*.deb
