#!/usr/bin/env bash
# Times the builds that the README's two commands make, each into a fresh folder:
#   run.sh   the program alone, release, unity build (what a user waits for before the window)
#   test.sh  the sanitized tree with every test
# cold: an empty compiler cache, as on a fresh machine (the build fills it); warm: a second
# build into another fresh folder with the cache that the cold one filled, as after a clean or
# in a second checkout. The cache is a temporary one, never the user's. Prints seconds of wall
# time and of CPU. Run it on an idle machine: other builds make the figures meaningless.
# `bench/build_times.sh run` times run.sh's build only.
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}

# Inside the checkout, so that the cache sees both builds under one base folder.
scratch=$(mktemp -d "$PWD/build-times.XXXX")
trap 'rm -rf "$scratch"' EXIT
export CCACHE_DIR="$scratch/ccache" CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

build() { # name, cache state, configure arguments...
  local name=$1 cache=$2
  shift 2
  local dir="$scratch/$name-$cache" target=()
  [ "$name" = run.sh ] && target=(--target olvenar)
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  local TIMEFORMAT='%R %U %S' times
  times=$( { time cmake --build "$dir" "${target[@]}" >/dev/null; } 2>&1 | tail -1)
  read -r wall user system <<<"$times"
  printf '%-8s %-5s %8.1f s %8.1f s\n' "$name" "$cache" "$wall" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')"
}

echo "$(nproc) cores"
printf '%-8s %-5s %10s %10s\n' build cache wall cpu
for cache in cold warm; do
  build run.sh "$cache" -DCMAKE_BUILD_TYPE=Release -DOLVENAR_TESTS=OFF -DCMAKE_UNITY_BUILD=ON \
    -DOLVENAR_DESKTOP_FILES=OFF
  if [ "$which" = all ]; then
    build test.sh "$cache" -DCMAKE_BUILD_TYPE=Debug -DOLVENAR_SANITIZE=ON
  fi
done
