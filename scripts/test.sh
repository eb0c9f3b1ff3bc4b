#!/usr/bin/env bash
# Builds the trainer and every test, and runs the tests: first the unit tests in parallel, then
# the end-to-end tests (the real program in tmux, real-time sound decoded) one at a time, so that
# their timing is not disturbed by the rest.
# BUILD_DIR, extra CMake options (CMAKE_OPTIONS) and SKIP_E2E=1 may be given in the environment.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
e2e='^(EndToEnd|TmuxTerminal|HostTerminal|TerminalConventions|MultimonDecode|WindowEndToEnd|BrowserEndToEnd)\.'
"$here/scripts/deps.sh" test
cmake -S "$here" -B "$build" -DMORZ_TESTS=ON ${CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" -E "$e2e"
if [ "${SKIP_E2E:-0}" != 1 ]; then
  ctest --output-on-failure -R "$e2e"
fi
