#!/usr/bin/env bash
# Builds the web build with emscripten: the page, skarvo.js, skarvo.wasm and
# the content as skarvo.data in build/web/ (or $SKARVO_WEB_DIR), the browser
# tests' platform checks in build/web-checks/, objects in build/web-obj/.
# Arguments name extra targets to build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
objects="$build/web-obj"
out="${SKARVO_WEB_DIR:-$build/web}"
jobs="${SKARVO_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# emscripten's optimiser runs on node and needs Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if [ ! -f "$root/node_modules/hash-wasm/package.json" ]; then
  (cd "$root" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
emcmake cmake -S "$root" -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARVO_WERROR="${SKARVO_WERROR:-0}" \
  -DSKARVO_BUILD_TESTS=ON -DSKARVO_BUILD_BENCH=OFF -DSKARVO_WEB_OUT="$out" -DSKARVO_WEB_CHECKS_OUT="$build/web-checks" > /dev/null
cmake --build "$objects" -j "$jobs" --target skarvo-web skarvo-web-checks "$@"
"$root/scripts/hash-web-files.sh" "$root/app/web/index.html" "$out"
