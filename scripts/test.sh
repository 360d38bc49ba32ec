#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then the
# same suite again built with clang's AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, which also holds the fuzz targets
# (SKARVO_SANITIZE=0 skips that pass for a quick local run). The tests in the
# real window run in the sanitizer pass only, when there is one. Ends with the
# time each phase took.
#   SKARVO_JOBS=N      parallel jobs for builds and tests (default: the cores)
#   SKARVO_WERROR=1    warnings are errors (CI)
#   one test:          cd build && ctest -R NAME --output-on-failure
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
jobs="${SKARVO_JOBS:-$(nproc)}"
source "$root/scripts/phases.sh"
trap phase_report EXIT

phase "install"
"$root/scripts/install-deps.sh"
phase "build"
"$root/scripts/build.sh"
# The web build and its browser checks, which the browser tests load.
phase "web build"
"$root/scripts/build-web.sh"
phase "tests"
# With the sanitizer pass to follow, the journeys in the real window (each a
# minute of software rendering) run there, once, under the sanitizers.
window=()
[ "${SKARVO_SANITIZE:-1}" != 0 ] && window=(-LE window)
# At most two windows (or the browser alone) at a time: tests/window-slots.json.
slots="$root/tests/window-slots.json"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600 --resource-spec-file "$slots" "${window[@]}")

if [ "${SKARVO_SANITIZE:-1}" != 0 ]; then
  asan="${SKARVO_ASAN_BUILD_DIR:-$root/build-asan}"
  phase "sanitizer build"
  SKARVO_ASAN_BUILD_DIR="$asan" "$root/scripts/build-sanitize.sh"
  phase "sanitizer tests"
  # Left out of this pass (tests labelled no-sanitize, and these by name), each for its reason:
  # - ServiceAttack.HeldBackBodiesStayInsideTheMemoryBudget measures resident memory, which the
  #   sanitizers' shadow memory and freed-memory quarantine inflate far beyond the budget.
  skip='^ServiceAttack\.HeldBackBodiesStayInsideTheMemoryBudget$'
  # Every program of ours checks for leaks at the end of main, while the GL driver is still
  # loaded (LeakCheck), so the driver's own blocks are not judged. intercept_tls_get_addr=0: the
  # leak check's thread walk otherwise crashes on the dynamic TLS of the driver's threads.
  # The settings reach every program the tests start.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
  (cd "$asan" && ctest --output-on-failure -j "$jobs" --timeout 600 --resource-spec-file "$slots" -LE no-sanitize -E "$skip")
fi
