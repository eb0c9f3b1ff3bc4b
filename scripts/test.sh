#!/usr/bin/env bash
# Builds the trainer and every test, and runs the tests.
# BUILD_DIR and extra CMake options (CMAKE_OPTIONS) may be given in the environment.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/deps.sh" test
cmake -S "$here" -B "$build" -DMORZ_TESTS=ON ${CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
