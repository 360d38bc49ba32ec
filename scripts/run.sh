#!/usr/bin/env bash
# Installs what is missing, builds and runs the product with its embedded defaults.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
SKARVO_BUILD_TESTS=OFF "$root/scripts/build.sh" -DSKARVO_BUILD_TESTS=OFF -DSKARVO_BUILD_BENCH=OFF
exec "$build/app/skarvo-demo" --content "$root/content" "$@"
