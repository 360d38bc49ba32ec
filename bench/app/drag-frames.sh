#!/usr/bin/env bash
# How smooth a drag is in the desktop window: for each window size, opens the
# demo room in skarvo on an Xvfb display of its own (software renderer), with a
# throwaway home, cache and settings, and --frame-log; drags a floor cabinet
# with real X input, lets it go, and prints, from the app's own frame log, the
# moving frames' median, p90 and worst time from the press on, the worst turn
# and how many turns put the still frame together afterwards.
# Usage: bench/app/drag-frames.sh [BUILD_DIR] [SIZE...]   (default sizes: 1280x720 1920x1080)
# SKARVO_BENCH_PRODUCTS=N fills the room with N products; SKARVO_BENCH_QUALITY picks the quality (auto).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${SKARVO_BUILD_DIR:-$root/build}}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1280x720 1920x1080)
for tool in Xvfb xdotool python3; do
  command -v "$tool" > /dev/null || { echo "drag-frames: $tool is not installed" >&2; exit 1; }
done

run_one() {
  local size="$1" folder xvfb_pid="" app_pid=""
  folder="$(mktemp -d)"
  # shellcheck disable=SC2317
  cleanup() {
    for pid in "$app_pid" "$xvfb_pid"; do
      [ -n "$pid" ] && kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true
    done
    rm -rf "$folder"
  }
  trap cleanup RETURN
  export HOME="$folder" XDG_CONFIG_HOME="$folder/config" XDG_CACHE_HOME="$folder/cache"
  exec 3> "$folder/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
  DISPLAY=":$(head -n 1 "$folder/display")"
  export DISPLAY
  local extra=()
  [ -n "${SKARVO_BENCH_PRODUCTS:-}" ] && extra=(--products "$SKARVO_BENCH_PRODUCTS")
  # Nothing answers at the service address: the demo room needs none.
  SKARVO_PREFS="$folder/prefs.json" SKARVO_CONFIG="$folder/skarvo.conf" SKARVO_SERVICE_BASE_ADDRESS="http://127.0.0.1:9" \
    "$build/app/desktop/skarvo" --content "$root/content" --size "$size" --demo-room \
    --quality "${SKARVO_BENCH_QUALITY:-auto}" "${extra[@]}" \
    --frame-log "$folder/frames.tsv" --dump-room "$folder/room.json" > "$folder/app.log" 2>&1 &
  app_pid=$!
  # The grip of a floor cabinet in sight ("x y"), from a room dump.
  grip() {
    rm -f "$folder/room.json"
    kill -USR1 "$app_pid"
    for _ in $(seq 1 400); do [ -s "$folder/room.json" ] && break; sleep 0.05; done
    python3 - "$folder/room.json" << 'EOF'
import json, sys
try:
    products = json.load(open(sys.argv[1]))["products"]
except (OSError, ValueError, KeyError):
    sys.exit(0)
for p in products:
    if p.get("surface") == "Floor" and "grip" in p:
        print(int(p["grip"][0]), int(p["grip"][1]))
        break
EOF
  }
  for _ in $(seq 1 300); do grep -q 'start-up step' "$folder/app.log" && break; sleep 0.1; done
  local at=""
  for _ in $(seq 1 600); do at="$(grip)"; [ -n "$at" ] && break; sleep 0.2; done
  [ -n "$at" ] || { echo "drag-frames: no floor cabinet at $size; the app said:" >&2; tail "$folder/app.log" >&2; return 1; }
  local x y
  read -r x y <<< "$at"
  sleep 2
  xdotool mousemove "$x" "$y"; sleep 0.15; xdotool mousedown 1; sleep 0.15
  for i in $(seq 1 40); do xdotool mousemove $((x - i * 4)) $((y + i)); sleep 0.03; done
  xdotool mouseup 1
  sleep 4
  python3 - "$folder/frames.tsv" "$size" << 'EOF'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter="\t"))
start = next((i for i, r in enumerate(rows) if r["held"] == "1"), len(rows))
after = rows[start:]
moving = sorted(float(r["work_ms"]) for r in after if r["drawn"] == "moving")
if not moving:
    sys.exit(sys.argv[2] + ": no moving frames")
worst = max(after, key=lambda r: float(r["work_ms"]))
bands = sum(r["drawn"] == "band" for r in after)
print(f"{sys.argv[2]}: {len(moving)} moving frames, median {moving[len(moving) // 2]:.1f} ms, "
      f"p90 {moving[len(moving) * 9 // 10]:.1f} ms, worst {moving[-1]:.1f} ms; "
      f"worst turn {float(worst['work_ms']):.1f} ms ({worst['drawn']}); {bands} band turns")
EOF
}

for size in "${sizes[@]}"; do run_one "$size"; done
