#!/usr/bin/env bash
# Load test of the reference service against nginx serving the same answer
# body as a static file, side by side on loopback, in one run:
#   1. wrk at -c64 and -c512 (every connection must be answered): requests/s
#      of each, the ratio (target >= 0.90) and the service's resident memory
#      under load (target <= 100 MB); the price list, a gallery scene and a
#      static page (the service's staticDir is nginx's root, both with sendfile);
#   2. a probe beside 2,000 idle connections (target: answered within 100 ms);
#   3. small saves per second, on SQLite and on PostgreSQL (one instance and
#      two on the same database; a throwaway server from tests/support/postgres.sh);
#   4. 200 saves of a 10 MB scene, then resident memory once the burst is
#      over (target < 150 MB).
#   bench/service/run.sh            (needs a build: scripts/build.sh)
#   BENCH_SECONDS=10 BENCH_THREADS=4 BENCH_SAVES=200 bench/service/run.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SKARVO_BUILD_DIR:-$root/build}"
exe="${SKARVO_SERVICE_EXE:-$build/service/skarvo-service}"
seconds="${BENCH_SECONDS:-10}"
threads="${BENCH_THREADS:-4}"
saves="${BENCH_SAVES:-200}"
salt="${SKARVO_SERVICE_SALT:-skarvo-demo-salt-v01}"
country="${BENCH_COUNTRY:-1}"

if [ ! -x "$exe" ]; then
  cmake --build "$build" --target skarvo-service > /dev/null
fi
command -v wrk > /dev/null || { echo "wrk is missing (scripts/install-deps.sh)"; exit 1; }
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
[ -x "$nginx_bin" ] || { echo "nginx is missing (scripts/install-deps.sh)"; exit 1; }
# Room for 2,000 idle connections and wrk's 512.
ulimit -n "$(ulimit -Hn)" 2> /dev/null || true

work="$(mktemp -d /tmp/skarvo-bench-XXXXXX)"
service_pid=""
nginx_pid=""
sampler_pid=""
pg_pids=()
cleanup() {
  for pid in "${pg_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  [ -f "$work/postgres/cluster" ] && "$root/tests/support/postgres.sh" stop "$work/postgres"
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2> /dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2> /dev/null || true
  [ -n "$service_pid" ] && kill "$service_pid" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$service_pid/status"; }

# The service: throwaway database, free port (printed on its first line). The
# load comes from one address, so the per-address limits are lifted.
cat > "$work/service.json" << JSON
{ "port": 0, "databasePath": "db/bench.db", "outboxPath": "outbox", "threads": ${BENCH_SERVICE_THREADS:-0},
  "maxConnectionsPerClient": 4096, "saveLimitPerClient": 0, "saveLimitPerRecipient": 0,
  "staticDir": "www" }
JSON
mkdir -p "$work/www"
SKARVO_SERVICE_SALT="$salt" "$exe" --config "$work/service.json" > "$work/service.out" 2> "$work/service.log" &
service_pid=$!
for _ in $(seq 1 100); do
  grep -q "listening on" "$work/service.out" 2> /dev/null && break
  sleep 0.1
done
service_port="$(grep -o '[0-9]*$' "$work/service.out" | head -1)"
[ -n "$service_port" ] || { cat "$work/service.log"; exit 1; }
rss_start="$(rss_mb)"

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

# The page: a static file of the size of the price list, served by both.
{ printf '<!DOCTYPE html><html><body><pre>'; cat "$work/www/pricelist.json"; printf '</pre></body></html>\n'; } > "$work/www/page.html"
page_bytes="$(wc -c < "$work/www/page.html")"
echo 'wrk.method = "GET"' > "$work/get.lua"

# A gallery scene: its getScene answer beside the price list.
gallery_body="tokenID=$token_id&token=$token&dealer=showroom%40skarvo.example"
scene_id="$(curl -s -d "$gallery_body" "http://127.0.0.1:$service_port/app/getSceneGallery.aspx" \
  | grep -o '"sceneID":"[0-9a-f]*"' | head -1 | cut -d'"' -f4)"
[ -n "$scene_id" ] || { echo "no gallery scene to load"; exit 1; }
scene_token="$(printf '%s%s' "$scene_id" "$salt" | md5sum | cut -d' ' -f1)"
scene_body="token=$scene_token&sceneID=$scene_id"
scene_url="http://127.0.0.1:$service_port/app/getScene.aspx"
curl -s -d "$scene_body" "$scene_url" > "$work/www/scene.json"
grep -q '"success":true' "$work/www/scene.json" || { echo "getScene refused:"; cat "$work/www/scene.json"; exit 1; }
scene_bytes="$(wc -c < "$work/www/scene.json")"
cat > "$work/scene.lua" << LUA
wrk.method = "POST"
wrk.body = "$scene_body"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

# nginx in the foreground with its own config; a port taken meanwhile is retried.
mkdir -p "$work/nginx"
chmod 755 "$work" "$work/www"
chmod 644 "$work/www/pricelist.json" "$work/www/scene.json" "$work/www/page.html"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
nginx_port=""
for _ in $(seq 1 10); do
  port=$(( 20000 + RANDOM % 40000 ))
  cat > "$work/nginx/nginx.conf" << CONF
$user_line
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
worker_rlimit_nofile 8192;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  keepalive_requests 100000;
  sendfile on;
  tcp_nopush on;
  types { application/json json; text/html html; }
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
  "$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2> "$work/nginx/start.log" &
  nginx_pid=$!
  for _ in $(seq 1 30); do
    curl -s -o /dev/null "http://127.0.0.1:$port/pricelist.json" && break
    kill -0 "$nginx_pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$nginx_pid" 2> /dev/null \
     && cmp -s <(curl -s "http://127.0.0.1:$port/pricelist.json") "$work/www/pricelist.json"; then
    nginx_port="$port"
    break
  fi
  kill "$nginx_pid" 2> /dev/null || true
  wait "$nginx_pid" 2> /dev/null || true
  nginx_pid=""
done
[ -n "$nginx_port" ] || { echo "nginx did not start:"; cat "$work/nginx/start.log" "$work/nginx/error.log" 2> /dev/null; exit 1; }

requests_per_second() { awk '/Requests\/sec/ { print $2 }' "$1"; }
problems() { grep -h "Non-2xx\|Socket errors" "$1" | tr -s ' ' || true; }
# Requests/s over two runs of the same length.
mean_rate() { awk '/Requests\/sec/ { sum += $2; n++ } END { printf "%.2f", sum / n }' "$@"; }
halves() { awk '/Requests\/sec/ { printf "%s%.0f", sep, $2; sep = ", " }' "$@"; }

# One endpoint against nginx serving its answer as a static file:
#   compare LABEL FILE URL LUA
# The two take turns, nginx, service, service, nginx, each for half the time,
# so a change in the machine's load during the run weighs on both alike.
compare() {
  local label="$1" file="$2" url="$3" lua="$4" half=$(( seconds > 1 ? seconds / 2 : 1 ))
  for connections in 64 512; do
    wrk -t"$threads" -c"$connections" -d"${half}s" "http://127.0.0.1:$nginx_port/$file" > "$work/nginx1.wrk"
    # Peak resident memory of the service, sampled while wrk runs.
    rm -f "$work/rss.peak"
    ( peak=0
      while kill -0 "$service_pid" 2> /dev/null; do
        rss="$(awk '/VmRSS/ { print $2 }' "/proc/$service_pid/status" 2> /dev/null || echo 0)"
        [ "${rss:-0}" -gt "$peak" ] && peak="$rss" && echo "$peak" > "$work/rss.peak"
        sleep 0.2
      done ) &
    sampler_pid=$!
    wrk -t"$threads" -c"$connections" -d"${half}s" -s "$lua" "$url" > "$work/service1.wrk"
    wrk -t"$threads" -c"$connections" -d"${half}s" -s "$lua" "$url" > "$work/service2.wrk"
    kill "$sampler_pid" 2> /dev/null || true
    wait "$sampler_pid" 2> /dev/null || true
    sampler_pid=""
    wrk -t"$threads" -c"$connections" -d"${half}s" "http://127.0.0.1:$nginx_port/$file" > "$work/nginx2.wrk"
    rss_peak="$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss.peak" 2> /dev/null || rss_mb)"
    nginx_rps="$(mean_rate "$work/nginx1.wrk" "$work/nginx2.wrk")"
    service_rps="$(mean_rate "$work/service1.wrk" "$work/service2.wrk")"
    nginx_problems="$(problems "$work/nginx1.wrk")$(problems "$work/nginx2.wrk")"
    service_problems="$(problems "$work/service1.wrk")$(problems "$work/service2.wrk")"
    echo "-c$connections nginx static file      : $nginx_rps requests/s (halves $(halves "$work/nginx1.wrk" "$work/nginx2.wrk")) $nginx_problems"
    echo "-c$connections service $label : $service_rps requests/s (halves $(halves "$work/service1.wrk" "$work/service2.wrk")) $service_problems"
    [ -z "$service_problems" ] || failed=1
    awk -v s="$service_rps" -v n="$nginx_rps" -v c="$connections" -v l="$label" \
      'BEGIN { printf "-c%s %s ratio service / nginx: %.2f (target >= 0.90)\n", c, l, s / n }'
    echo "-c$connections service resident memory: $rss_peak MB peak (target <= 100 MB)"
  done
}

echo "answer bodies: getPricelist $answer_bytes bytes, getScene $scene_bytes bytes, page $page_bytes bytes; wrk -t$threads, ${seconds} s each in two halves; $(nproc) cores; service at $rss_start MB after start"
failed=0
compare "getPricelist" pricelist.json "$service_url" "$work/post.lua"
compare "getScene    " scene.json "$scene_url" "$work/scene.lua"
compare "static page " page.html "http://127.0.0.1:$service_port/page.html" "$work/get.lua"
health="$(curl -s -o /dev/null -w '%{http_code} in %{time_total} s' "http://127.0.0.1:$service_port/health")"
echo "health after the load: $health"

# A probe beside 2,000 idle connections held by this shell.
idle=()
for _ in $(seq 1 2000); do
  exec {fd}<> "/dev/tcp/127.0.0.1/$service_port" && idle+=("$fd")
done
sleep 0.5
probe="$(curl -s -o /dev/null -w '%{time_total}' -d "$body" "$service_url")"
echo "probe beside ${#idle[@]} idle connections: $(awk -v t="$probe" 'BEGIN { printf "%.1f", t * 1000 }') ms (target <= 100 ms)"
for fd in "${idle[@]}"; do exec {fd}>&-; done

# Saves per second: small scenes with a small screenshot, wrk at -c16.
small_email_token="$(printf '%s%s' "bench@example.com" "$salt" | md5sum | cut -d' ' -f1)"
cat > "$work/save.lua" << LUA
wrk.method = "POST"
wrk.body = "tokenID=bench%40example.com&token=$small_email_token&sceneData=%7B%22seriesID%22%3A1%2C%22products%22%3A%5B%5D%7D&tekst=%3Cp%3Ebench%3C%2Fp%3E&image=%2F9j%2F4AAQSkZJRg%3D%3D&email=bench%40example.com"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
stored_before="$(grep -c "stored scene" "$work/service.log" || true)"
wrk -t"$threads" -c16 -d"${seconds}s" -s "$work/save.lua" "http://127.0.0.1:$service_port/app/SaveAndSandScene.aspx" > "$work/save.wrk"
stored_small=$(( $(grep -c "stored scene" "$work/service.log" || true) - stored_before ))
echo "small saves (SQLite, -c16): $(requests_per_second "$work/save.wrk") answers/s, $(awk -v n="$stored_small" -v s="$seconds" 'BEGIN { printf "%.0f", n / s }') stored/s $(problems "$work/save.wrk")"

# The same saves on PostgreSQL: commits wait for no disk flush, as SQLite's
# WAL with synchronous=NORMAL does not either.
if "$root/tests/support/postgres.sh" start "$work/postgres" synchronous_commit=off max_connections=200; then
  pg_url="$(cat "$work/postgres/url")"
  psql -q "$pg_url" -c "CREATE DATABASE bench" > /dev/null
  pg_ports=()
  for n in 1 2; do
    mkdir -p "$work/pg$n"
    cat > "$work/pg$n/service.json" << JSON
{ "port": 0, "databaseUrl": "${pg_url%/*}/bench", "outboxPath": "outbox", "threads": ${BENCH_SERVICE_THREADS:-0},
  "maxConnectionsPerClient": 4096, "saveLimitPerClient": 0, "saveLimitPerRecipient": 0 }
JSON
    SKARVO_SERVICE_SALT="$salt" "$exe" --config "$work/pg$n/service.json" > "$work/pg$n/service.out" 2> "$work/pg$n/service.log" &
    pg_pids+=($!)
    for _ in $(seq 1 100); do
      grep -q "listening on" "$work/pg$n/service.out" 2> /dev/null && break
      sleep 0.1
    done
    pg_ports+=("$(grep -o '[0-9]*$' "$work/pg$n/service.out" | head -1)")
  done
  stored_pg() { cat "$work"/pg*/service.log | grep -c "stored scene" || true; }
  before="$(stored_pg)"
  wrk -t"$threads" -c16 -d"${seconds}s" -s "$work/save.lua" "http://127.0.0.1:${pg_ports[0]}/app/SaveAndSandScene.aspx" > "$work/pgsave.wrk"
  after="$(stored_pg)"
  echo "small saves (PostgreSQL, one instance, -c16): $(requests_per_second "$work/pgsave.wrk") answers/s, $(awk -v n="$(( after - before ))" -v s="$seconds" 'BEGIN { printf "%.0f", n / s }') stored/s $(problems "$work/pgsave.wrk")"
  wrk -t"$threads" -c8 -d"${seconds}s" -s "$work/save.lua" "http://127.0.0.1:${pg_ports[0]}/app/SaveAndSandScene.aspx" > "$work/pgsave1.wrk" &
  first_wrk=$!
  wrk -t"$threads" -c8 -d"${seconds}s" -s "$work/save.lua" "http://127.0.0.1:${pg_ports[1]}/app/SaveAndSandScene.aspx" > "$work/pgsave2.wrk"
  wait "$first_wrk"
  final="$(stored_pg)"
  echo "small saves (PostgreSQL, two instances, -c8 each): $(awk -v a="$(requests_per_second "$work/pgsave1.wrk")" -v b="$(requests_per_second "$work/pgsave2.wrk")" 'BEGIN { printf "%.0f", a + b }') answers/s, $(awk -v n="$(( final - after ))" -v s="$seconds" 'BEGIN { printf "%.0f", n / s }') stored/s $(problems "$work/pgsave1.wrk")$(problems "$work/pgsave2.wrk")"
  for pid in "${pg_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  pg_pids=()
else
  echo "small saves (PostgreSQL): no server (scripts/install-deps.sh installs postgresql)"
fi

# 200 saves of a 10 MB scene, eight at a time.
email="bench@example.com"
email_token="$(printf '%s%s' "$email" "$salt" | md5sum | cut -d' ' -f1)"
{
  printf 'tokenID=bench%%40example.com&token=%s&sceneData=%%7B%%22pad%%22%%3A%%22' "$email_token"
  head -c $(( 10 * 1024 * 1024 )) /dev/zero | tr '\0' 'x'
  printf '%%22%%7D&tekst=%%3Cp%%3Ebench%%3C%%2Fp%%3E&image=%%2F9j%%2F4AAQSkZJRg%%3D%%3D&email=bench%%40example.com'
} > "$work/save.form"
save_url="http://127.0.0.1:$service_port/app/SaveAndSandScene.aspx"
stored_before="$(grep -c "stored scene" "$work/service.log" || true)"
start_ns="$(date +%s%N)"
seq 1 "$saves" | xargs -P 8 -I{} curl -s -o /dev/null -w '%{http_code}\n' \
  -H 'Content-Type: application/x-www-form-urlencoded' --data-binary @"$work/save.form" "$save_url" > "$work/saves.codes"
elapsed_ms=$(( ($(date +%s%N) - start_ns) / 1000000 ))
answered="$(grep -c '^200$' "$work/saves.codes" || true)"
stored=$(( $(grep -c "stored scene" "$work/service.log" || true) - stored_before ))
sleep 3
echo "saves of 10 MB: $answered of $saves answered, $stored stored, in $elapsed_ms ms"
echo "service resident memory after the saves: $(rss_mb) MB (target < 150 MB)"
exit "$failed"
