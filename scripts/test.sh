#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# The web build and its browser checks, which the browser tests load.
"$root/scripts/build-web.sh"
cd "$build"
ctest --output-on-failure -j "${SKARVO_JOBS:-$(nproc)}" --timeout 600
