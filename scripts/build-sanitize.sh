#!/usr/bin/env bash
# Builds the sanitizer build into build-asan/ (or $SKARVO_ASAN_BUILD_DIR):
# clang with AddressSanitizer and UndefinedBehaviorSanitizer, libFuzzer's
# coverage and the fuzz targets, so one build serves the sanitizer pass of
# scripts/test.sh and scripts/fuzz.sh. Arguments name targets to build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export SKARVO_BUILD_DIR="${SKARVO_ASAN_BUILD_DIR:-$root/build-asan}"
export SKARVO_CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSKARVO_SANITIZE=ON -DSKARVO_FUZZ=ON -DSKARVO_BUILD_BENCH=OFF"
exec "$root/scripts/build.sh" "$@"
