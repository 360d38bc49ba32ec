#!/usr/bin/env bash
# Load test of the reference service against nginx serving the same answer
# body as a static file, side by side on loopback. Prints requests/s of each,
# their ratio and the service's resident memory under load.
#   bench/service/run.sh            (needs a build: scripts/build.sh)
#   BENCH_SECONDS=10 BENCH_CONNECTIONS=64 BENCH_THREADS=4 bench/service/run.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
exe="${SKARVO_SERVICE_EXE:-$build/service/skarvo-service}"
seconds="${BENCH_SECONDS:-10}"
connections="${BENCH_CONNECTIONS:-64}"
threads="${BENCH_THREADS:-4}"
salt="${SKARVO_SERVICE_SALT:-skarvo-demo-salt-v01}"
country="${BENCH_COUNTRY:-1}"

if [ ! -x "$exe" ]; then
  cmake --build "$build" --target skarvo-service > /dev/null
fi
command -v wrk > /dev/null || { echo "wrk is missing (scripts/install-deps.sh)"; exit 1; }
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
[ -x "$nginx_bin" ] || { echo "nginx is missing (scripts/install-deps.sh)"; exit 1; }

work="$(mktemp -d /tmp/skarvo-bench-XXXXXX)"
service_pid=""
nginx_pid=""
sampler_pid=""
cleanup() {
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2> /dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2> /dev/null || true
  [ -n "$service_pid" ] && kill "$service_pid" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 40000 ))
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$p") 2> /dev/null; then
      echo "$p"
      return
    fi
  done
  echo "no free port" >&2
  exit 1
}

# The service: throwaway database, free port (printed on its first line).
cat > "$work/service.json" << JSON
{ "port": 0, "databasePath": "db/bench.db", "outboxPath": "outbox", "saveLimitPerClient": 0, "maxConnectionsPerClient": 2048, "threads": ${BENCH_SERVICE_THREADS:-0} }
JSON
SKARVO_SERVICE_SALT="$salt" "$exe" --config "$work/service.json" > "$work/service.out" 2> "$work/service.log" &
service_pid=$!
for _ in $(seq 1 100); do
  grep -q "listening on" "$work/service.out" 2> /dev/null && break
  sleep 0.1
done
service_port="$(grep -o '[0-9]*$' "$work/service.out" | head -1)"
[ -n "$service_port" ] || { cat "$work/service.log"; exit 1; }

token_id="$(cat /proc/sys/kernel/random/uuid)"
token="$(printf '%s%s' "$token_id" "$salt" | md5sum | cut -d' ' -f1)"
body="tokenID=$token_id&token=$token&countryID=$country"
service_url="http://127.0.0.1:$service_port/app/getPricelist.aspx"

# The same answer body as nginx's static file.
mkdir -p "$work/www"
curl -s -d "$body" "$service_url" > "$work/www/pricelist.json"
grep -q '"success":true' "$work/www/pricelist.json" || { echo "service refused the request:"; cat "$work/www/pricelist.json"; exit 1; }
answer_bytes="$(wc -c < "$work/www/pricelist.json")"

cat > "$work/post.lua" << LUA
wrk.method = "POST"
wrk.body = "$body"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

# nginx in the foreground with its own config and temporary paths.
nginx_port="$(free_port)"
mkdir -p "$work/nginx"
chmod 755 "$work" "$work/www"
chmod 644 "$work/www/pricelist.json"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat > "$work/nginx/nginx.conf" << CONF
$user_line
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  keepalive_requests 100000;
  types { application/json json; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2> "$work/nginx/start.log" &
nginx_pid=$!
for _ in $(seq 1 50); do
  curl -s -o /dev/null "http://127.0.0.1:$nginx_port/pricelist.json" && break
  sleep 0.1
done
cmp -s <(curl -s "http://127.0.0.1:$nginx_port/pricelist.json") "$work/www/pricelist.json" \
  || { echo "nginx does not serve the answer:"; cat "$work/nginx/start.log" "$work/nginx/error.log" 2> /dev/null; exit 1; }

requests_per_second() { awk '/Requests\/sec/ { print $2 }' "$1"; }

echo "answer body: $answer_bytes bytes; wrk -t$threads -c$connections -d${seconds}s; $(nproc) cores"

wrk -t"$threads" -c"$connections" -d"${seconds}s" "http://127.0.0.1:$nginx_port/pricelist.json" > "$work/nginx.wrk"

# Peak resident memory of the service, sampled while wrk runs.
( peak=0
  while kill -0 "$service_pid" 2> /dev/null; do
    rss="$(awk '/VmRSS/ { print $2 }' "/proc/$service_pid/status" 2> /dev/null || echo 0)"
    [ "${rss:-0}" -gt "$peak" ] && peak="$rss" && echo "$peak" > "$work/rss.peak"
    sleep 0.2
  done ) &
sampler_pid=$!
wrk -t"$threads" -c"$connections" -d"${seconds}s" -s "$work/post.lua" "$service_url" > "$work/service.wrk"
rss_now="$(awk '/VmRSS/ { print $2 }' "/proc/$service_pid/status")"
kill "$sampler_pid" 2> /dev/null || true
sampler_pid=""
rss_peak="$(cat "$work/rss.peak" 2> /dev/null || echo "$rss_now")"

nginx_rps="$(requests_per_second "$work/nginx.wrk")"
service_rps="$(requests_per_second "$work/service.wrk")"
for f in nginx service; do
  if grep -q "Non-2xx\|Socket errors" "$work/$f.wrk"; then
    echo "$f: $(grep "Non-2xx\|Socket errors" "$work/$f.wrk" | tr -s ' ')"
  fi
done
echo "nginx static file      : $nginx_rps requests/s"
echo "service getPricelist   : $service_rps requests/s"
awk -v s="$service_rps" -v n="$nginx_rps" 'BEGIN { printf "ratio service / nginx  : %.2f (target >= 0.50)\n", s / n }'
awk -v p="$rss_peak" -v c="$rss_now" 'BEGIN { printf "service resident memory: %.1f MB peak, %.1f MB after the run (target <= 100 MB)\n", p / 1024, c / 1024 }'
