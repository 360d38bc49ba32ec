#!/usr/bin/env bash
# Builds one libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or $SKARVO_FUZZ_BUILD_DIR) and
# runs it for SECONDS (default 60) over its seeds. Inputs that crash, leak or
# hang are written to fuzz/regressions/NAME/, where the normal test run
# replays them. The exit status is the fuzzer's.
#   usage: scripts/fuzz.sh NAME [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:?usage: scripts/fuzz.sh NAME [SECONDS]}"
seconds="${2:-60}"
build="${SKARVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${SKARVO_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# clang 14 cannot combine the function-type check with coverage in coroutines
# ("Cannot represent a difference across sections"); the rest of UBSan stays.
flags="-fsanitize=address,undefined -fno-sanitize=function -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DSKARVO_FUZZ=ON -DSKARVO_BUILD_TESTS=OFF -DSKARVO_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target "${name}Fuzz"

# New corpus entries stay in the build folder; the seeds in the tree are read only.
corpus="$build/corpus/$name"
regressions="$root/fuzz/regressions/$name"
mkdir -p "$corpus" "$regressions"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$regressions/")
[ -f "$root/fuzz/$name.dict" ] && options+=(-dict="$root/fuzz/$name.dict")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cd "$build"
exec "$build/fuzz/${name}Fuzz" "${options[@]}" "$corpus" "$root/fuzz/corpus/$name"
