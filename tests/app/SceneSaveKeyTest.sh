#!/usr/bin/env bash
# Real X input: the desktop window, offline (no start-up flow), opens a
# snapshot file, Ctrl+S writes the room's snapshot to the --save-scene file
# while it runs, and the end of the run (asked for as a window manager
# would, with SIGTERM) writes it again. Exit 77 (skipped) without Xvfb or xdotool.
#   usage: SceneSaveKeyTest.sh SKARVO CONTENT_DIR
set -euo pipefail
skarvo="$1"
content="$2"
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "no Xvfb or xdotool"; exit 77; }

tmp="$(mktemp -d)"
# A home of its own: the app keeps its settings and picture cache there.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2> /dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3> "$tmp/display" 2> /dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"

saved="$tmp/saved.json"
"$skarvo" --content "$content" --demo-room --size 320x180 --scene-file "$content/catalogue/scenes/hall.json" \
  --save-scene "$saved" > "$tmp/app.log" 2>&1 &
app=$!
# The window is up and the scene is in the room.
for _ in $(seq 300); do grep -q "Opened .*hall.json" "$tmp/app.log" && break; sleep 0.1; done
grep -q "Opened .*hall.json" "$tmp/app.log" || { echo "the scene was not opened"; cat "$tmp/app.log"; exit 1; }
window="$(xdotool search --sync --name Skarvo | head -1)"
xdotool windowfocus --sync "$window" 2> /dev/null || true
# One Ctrl+S as a person types it; the snapshot is there within a minute.
xdotool mousemove --window "$window" 100 100 keydown ctrl keydown s sleep 0.1 keyup s keyup ctrl
for _ in $(seq 600); do [ -s "$saved" ] && break; sleep 0.1; done
grep -q '"productKey":"FLOOR_MODULE_70"' "$saved" || { echo "Ctrl+S wrote no snapshot"; cat "$tmp/app.log"; exit 1; }
grep -q "Scene saved to $saved" "$tmp/app.log" || { echo "no save logged"; exit 1; }
rm "$saved"

kill -TERM "$app"
wait "$app" || { echo "the app did not end cleanly"; cat "$tmp/app.log"; exit 1; }
app=""
grep -q '"productKey":"FLOOR_MODULE_70"' "$saved" || { echo "the end of the run wrote no snapshot"; exit 1; }
echo "saved on Ctrl+S and on exit"
