#!/usr/bin/env bash
# Peak resident memory of one GL frame benchmark per process (the figure is
# the process's, so benchmarks run together would share it), and of the
# skarvo program writing a headless screenshot. Usage:
# bench/app/peak-memory.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${SKARVO_BUILD_DIR:-$root/build}}"
for name in BM_GLFrameInteractive/1280 BM_GLFrameInteractive/1920 BM_GLFrameFull/1280 BM_GLFrameFull/1920; do
  peak="$("$build/bench/app/bench_app" --benchmark_filter="^$name/" --benchmark_min_time=0.3 2>/dev/null |
    sed -n 's/.*peakMB=\([0-9.]*\).*/\1/p' | head -n 1)"
  printf '%-28s peak %s MB\n' "$name" "${peak:-?}"
done
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
SKARVO_PREFS="$folder/prefs.json" SKARVO_SERVICE_BASE_ADDRESS="http://127.0.0.1:9" \
  "$build/app/desktop/skarvo" --content "$root/content" --demo-room --size 1920x1080 \
  --screenshot "$folder/shot.png" 2>/dev/null | sed -n 's/.*peak \([0-9.]*\) MB.*/skarvo --screenshot 1920x1080   peak \1 MB/p'
