#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then the
# same suite again built with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ (SKARVO_SANITIZE=0 skips that pass for a quick local run).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
jobs="${SKARVO_JOBS:-$(nproc)}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# The web build and its browser checks, which the browser tests load.
"$root/scripts/build-web.sh"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600

if [ "${SKARVO_SANITIZE:-1}" != 0 ]; then
  asan="${SKARVO_ASAN_BUILD_DIR:-$root/build-asan}"
  echo "== sanitizer build ($asan)"
  SKARVO_BUILD_DIR="$asan" SKARVO_CMAKE_ARGS="-DSKARVO_SANITIZE=ON -DSKARVO_BUILD_BENCH=OFF" "$root/scripts/build.sh"
  cd "$asan"
  # Left out of this pass (tests labelled no-sanitize, and these by name), each for its reason:
  # - ServiceAttack.HeldBackBodiesStayInsideTheMemoryBudget measures resident memory, which the
  #   sanitizers' shadow memory and freed-memory quarantine inflate far beyond the budget.
  skip='^ServiceAttack\.HeldBackBodiesStayInsideTheMemoryBudget$'
  # Tests labelled window run the desktop app under Xvfb, where the GLX driver that Mesa loads and
  # unloads again leaves small blocks at exit that no stack can name: leaks are not checked there.
  # intercept_tls_get_addr=0: the leak check's thread walk otherwise crashes on the dynamic TLS of
  # the many driver threads some rendering tests leave running at exit.
  asan_options="${ASAN_OPTIONS:-detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
  ASAN_OPTIONS="$asan_options" ctest --output-on-failure -j "$jobs" --timeout 600 -LE 'no-sanitize|window' -E "$skip"
  ASAN_OPTIONS="$asan_options:detect_leaks=0" ctest --output-on-failure -j "$jobs" --timeout 600 -L window \
    -LE no-sanitize -E "$skip"
fi
