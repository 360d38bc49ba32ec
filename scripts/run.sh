#!/usr/bin/env bash
# Installs what is missing, builds and runs the product with its embedded defaults.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" skarvo-demo
exec "$build/app/demo/skarvo-demo" --content "$root/content" "$@"
