#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer in build-fuzz/ and runs it.
#   scripts/fuzz.sh NAME SECONDS     (NAME: a skarvo_fuzz target in fuzz/)
# New inputs go to build-fuzz/corpus/NAME; crashers to fuzz/regressions/NAME,
# where the normal test run replays them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:?usage: scripts/fuzz.sh NAME SECONDS}"
seconds="${2:-60}"
build="${SKARVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKARVO_FUZZ=ON -DSKARVO_BUILD_TESTS=OFF -DSKARVO_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "${SKARVO_JOBS:-$(nproc)}" --target "${name}_fuzz"
mkdir -p "$build/corpus/$name" "$root/fuzz/regressions/$name" "$root/fuzz/corpus/$name"
dict=()
[ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
"$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 -timeout="${SKARVO_FUZZ_TIMEOUT:-10}" "${dict[@]}" \
  -artifact_prefix="$root/fuzz/regressions/$name/" "$build/corpus/$name" "$root/fuzz/corpus/$name"
