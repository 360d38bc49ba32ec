#!/usr/bin/env bash
# Builds one fuzz target in the sanitizer build (build-asan/, see
# build-sanitize.sh) and runs it:
#   scripts/fuzz.sh NAME SECONDS     (NAME: a skarvo_fuzz target in fuzz/)
# New inputs go to build-asan/corpus/NAME; crashers to fuzz/regressions/NAME,
# where the normal test run replays them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:?usage: scripts/fuzz.sh NAME SECONDS}"
seconds="${2:-60}"
build="${SKARVO_ASAN_BUILD_DIR:-$root/build-asan}"
SKARVO_ASAN_BUILD_DIR="$build" "$root/scripts/build-sanitize.sh" "${name}_fuzz"
mkdir -p "$build/corpus/$name" "$root/fuzz/regressions/$name" "$root/fuzz/corpus/$name"
# The system libraries' own leaks, as in the sanitizer pass of the tests.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
dict=()
[ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
# fuzz/NAME.options: more libFuzzer flags for that target, one a line ('#' lines are comments).
options=()
[ -f "$root/fuzz/$name.options" ] && mapfile -t options < <(grep -v '^#' "$root/fuzz/$name.options")
"$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 -timeout="${SKARVO_FUZZ_TIMEOUT:-10}" "${dict[@]}" "${options[@]}" \
  -artifact_prefix="$root/fuzz/regressions/$name/" "$build/corpus/$name" "$root/fuzz/corpus/$name"
