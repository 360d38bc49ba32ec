#!/usr/bin/env bash
# Configures and builds into build/ (or $SKARVO_BUILD_DIR). Arguments name
# targets to build; without any, everything is built. SKARVO_CMAKE_ARGS adds
# configure options (the sanitizer build passes -DSKARVO_SANITIZE=ON);
# SKARVO_WERROR=1 makes warnings errors (CI).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
jobs="${SKARVO_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${SKARVO_BUILD_TYPE:-RelWithDebInfo}" \
  -DSKARVO_WERROR="${SKARVO_WERROR:-0}" \
  ${SKARVO_CMAKE_ARGS:-} > /dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
