#!/usr/bin/env bash
# Configures (once) and builds into build/ (or $QM_BUILD_DIR), the program folder
# into build/app/. Arguments go to `cmake --build`: `--target hengyu` builds the
# program alone, without the tests and benchmarks. The build never overwrites a
# file of the pharmacy's in build/app/ (database, layouts, templates).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QM_BUILD_DIR:-build}"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"
