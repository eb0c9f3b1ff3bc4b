#!/usr/bin/env bash
# Builds the trainer, showing the build's progress, and starts it in the calling directory,
# passing on the arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/deps.sh" run
mkdir -p "$build"
echo "morz: building in $build (the first build takes a minute or more)" >&2
if ! cmake -S "$here" -B "$build" -DMORZ_TESTS=OFF >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  exit 1
fi
cmake --build "$build" -j"$(nproc)" --target morz >&2
exec "$build/morz" "$@"
