#!/usr/bin/env bash
# Installs what is missing, builds the app and the reference service, starts
# the service on loopback with its database under build/run/, opens the app
# and stops the service when the app exits. Without a display the app writes
# a screenshot instead. Arguments go to the app (for example --frames 60).
# With --web it builds the web build instead, lets the service serve it and
# prints the page's address; Ctrl+C stops the service.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
run="$build/run"
port="${SKARVO_RUN_PORT:-8470}"

web=0
if [ "${1:-}" = "--web" ]; then
  web=1
  shift
fi

"$root/scripts/install-deps.sh"
if [ "$web" -eq 1 ]; then
  "$root/scripts/build.sh" skarvo-service
  "$root/scripts/build-web.sh"
  export SKARVO_SERVICE_STATIC_DIR="$build/web"
else
  "$root/scripts/build.sh" skarvo skarvo-service
fi
mkdir -p "$run"

service_pid=""
stop_service() {
  if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    echo "Stopped the service."
  fi
}
trap stop_service EXIT
trap 'exit 130' INT TERM

answers() {
  # Any HTTP answer will do: the service is up once it accepts a request.
  if command -v curl > /dev/null; then
    curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$port/" && return 0
    return 1
  fi
  (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null
}

if answers; then
  if [ -n "${SKARVO_RUN_PORT:-}" ]; then
    echo "Something already answers on 127.0.0.1:$port (SKARVO_RUN_PORT); pick another port." >&2
    exit 1
  fi
  # The usual port is taken: the service takes any free one and says which.
  echo "Port $port is taken; the service picks a free port."
  port=0
fi
(cd "$run" && exec "$build/service/skarvo-service" serve --bind 127.0.0.1 --port "$port" \
  --database "$run/skarvo-service.db") > "$run/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 1 100); do
  if [ "$port" = 0 ]; then
    listening="$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$run/service.log" | head -n 1)"
    [ -n "$listening" ] && port="$listening"
  fi
  [ "$port" != 0 ] && answers && break
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "The service did not start; see $run/service.log:" >&2
    tail -n 20 "$run/service.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! answers; then
  echo "The service does not answer on 127.0.0.1:$port; see $run/service.log" >&2
  exit 1
fi
echo "Service answers on http://127.0.0.1:$port (database $run/skarvo-service.db, log $run/service.log)."

if [ "$web" -eq 1 ]; then
  echo "The configurator page: http://127.0.0.1:$port/ (?dealer=ADDRESS for a dealer, ?id=SCENEID for a stored scene)"
  echo "Press Ctrl+C to stop the service."
  wait "$service_pid" || true
  exit 0
fi

export SKARVO_SERVICE_BASE_ADDRESS="http://127.0.0.1:$port"
export SKARVO_TEXT_ADDRESS="http://127.0.0.1:$port/app/getTexts.aspx"
app=("$build/app/desktop/skarvo" --content "$root/content")
# A run that writes a file of its own needs no window and no stand-in screenshot.
writes_file=0
for arg in "$@"; do
  case "$arg" in --quote | --print-markers | --screenshot) writes_file=1 ;; esac
done
status=0
if [ "$writes_file" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot="$run/skarvo-screenshot.png"
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): writing a screenshot instead."
  # Taken once the start-up flow waits for the user (the country choice on a
  # first run) or shows the room, as a customer would see it.
  "${app[@]}" --screenshot "$shot" --after ready "$@" || status=$?
  [ "$status" -eq 0 ] && echo "Screenshot: $shot"
else
  "${app[@]}" "$@" || status=$?
fi
exit "$status"
