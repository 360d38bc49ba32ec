#!/usr/bin/env bash
# CPU the desktop window uses while nobody touches it: starts its own Xvfb on
# a free display and the real skarvo in the demo room, lets the first frames
# settle, then measures the process's CPU time over SECONDS (default 10).
# Prints the share of one core. Usage: bench/app/idle-cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${SKARVO_BUILD_DIR:-$root/build}}"
seconds="${2:-10}"
command -v Xvfb > /dev/null || { echo "idle-cpu: Xvfb is not installed" >&2; exit 1; }
folder="$(mktemp -d)"
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
exec 3> "$folder/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
display=":$(head -n 1 "$folder/display")"
DISPLAY="$display" SKARVO_PREFS="$folder/prefs.json" SKARVO_SERVICE_BASE_ADDRESS="http://127.0.0.1:9" \
  "$build/app/desktop/skarvo" --content "$root/content" --demo-room --size 1280x720 > "$folder/app.log" 2>&1 &
app_pid=$!
# The first full-quality frame on a software renderer compiles its shaders: give it time.
sleep "${SKARVO_IDLE_SETTLE:-20}"
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
hz="$(getconf CLK_TCK)"
before="$(ticks)"
sleep "$seconds"
after="$(ticks)"
awk -v t="$((after - before))" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU over %d s: %.2f %% of one core\n", s, 100 * t / hz / s }'
