#!/usr/bin/env bash
# Builds the trainer and starts it in the calling directory, passing on the arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" run
cmake -S "$here" -B "$here/build" -DMORZ_TESTS=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target morz >/dev/null
exec "$here/build/morz" "$@"
