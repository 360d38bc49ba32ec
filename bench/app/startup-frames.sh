#!/usr/bin/env bash
# How smooth the desktop start-up is: for each window size, starts the real
# service and skarvo on an Xvfb display of its own (software renderer), with a
# throwaway home, cache and settings, and --frame-log. Presses the splash's
# Start as soon as it shows, opens the floor modules once the room is there,
# and prints, from the app's own frame log, the worst turn after the first,
# the turns over 100 ms, and when the room showed.
# Usage: bench/app/startup-frames.sh [BUILD_DIR] [SIZE...]   (default sizes: 1280x720 1920x1080)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${SKARVO_BUILD_DIR:-$root/build}}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1280x720 1920x1080)
for tool in Xvfb xdotool python3; do
  command -v "$tool" > /dev/null || { echo "startup-frames: $tool is not installed" >&2; exit 1; }
done

run_one() {
  local size="$1" folder service_pid="" xvfb_pid="" app_pid=""
  folder="$(mktemp -d)"
  # shellcheck disable=SC2317
  cleanup() {
    for pid in "$app_pid" "$xvfb_pid" "$service_pid"; do
      [ -n "$pid" ] && kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true
    done
    rm -rf "$folder"
  }
  trap cleanup RETURN
  export HOME="$folder" XDG_CONFIG_HOME="$folder/config" XDG_CACHE_HOME="$folder/cache"
  "$build/service/skarvo-service" serve --bind 127.0.0.1 --port 0 --database "$folder/service.db" \
    > "$folder/service.out" 2>&1 &
  service_pid=$!
  for _ in $(seq 1 100); do grep -q "listening on" "$folder/service.out" && break; sleep 0.1; done
  local url
  url="$(grep -o 'http://[^ ]*' "$folder/service.out" | head -n 1)"
  exec 3> "$folder/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$folder/display")"
  SKARVO_PREFS="$folder/prefs.json" SKARVO_CONFIG="$folder/skarvo.conf" SKARVO_SERVICE_BASE_ADDRESS="$url" \
    SKARVO_TEXT_ADDRESS="$url/app/getTexts.aspx" \
    "$build/app/desktop/skarvo" --content "$root/content" --size "$size" --country 2 \
    --frame-log "$folder/frames.tsv" --dump-room "$folder/room.json" > "$folder/app.log" 2>&1 &
  app_pid=$!
  # Where a press lands on the shown button whose path ends in $1 ("x y"), from a room dump.
  button() {
    rm -f "$folder/room.json"
    kill -USR1 "$app_pid"
    for _ in $(seq 1 400); do [ -s "$folder/room.json" ] && break; sleep 0.05; done
    python3 - "$folder/room.json" "$1" << 'EOF'
import json, sys
try:
    buttons = json.load(open(sys.argv[1]))["buttons"]
except (OSError, ValueError, KeyError):
    sys.exit(0)
for path, at in buttons.items():
    if path.endswith(sys.argv[2]):
        print(int(at[0]), int(at[1]))
        break
EOF
  }
  click() { xdotool mousemove "$1" "$2"; sleep 0.15; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; }
  # The dump signal is taken once the loop runs.
  for _ in $(seq 1 300); do grep -q 'start-up step' "$folder/app.log" && break; sleep 0.1; done
  local at=""
  for _ in $(seq 1 600); do at="$(button DealerSplash/Card/Start)"; [ -n "$at" ] && break; sleep 0.2; done
  [ -n "$at" ] || { echo "startup-frames: no splash at $size; the app said:" >&2; tail "$folder/app.log" >&2; return 1; }
  # shellcheck disable=SC2086
  click $at
  for _ in $(seq 1 600); do grep -q 'start-up step "room"' "$folder/app.log" && break; sleep 0.1; done
  sleep 1
  at="$(button Lists/Category)"
  # shellcheck disable=SC2086
  [ -n "$at" ] && click $at
  sleep 8
  awk -F'\t' -v size="$size" '
    NR == 2 { first = $3 }
    NR > 2 {
      if ($3 > worst) { worst = $3; at = $1; step = $7 }
      if ($3 > 100) { over++; slow = slow sprintf(" %d:%.0fms/%s/%s", $1, $3, $6, $7) }
      if (room == "" && $7 == "room") room = $2
      turns++
    }
    END {
      printf "%s: first turn %.0f ms; worst later turn %.1f ms (turn %d, %s); %d of %d turns over 100 ms%s; room at %.1f s\n",
             size, first, worst, at, step, over, turns, over ? " (turn:time/frame/step" slow ")" : "", room / 1000
    }' "$folder/frames.tsv"
}

for size in "${sizes[@]}"; do run_one "$size"; done
