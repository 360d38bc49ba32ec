#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, on a free loopback port with
# its socket in its own folder:
#   postgres.sh start STATE [SETTING=VALUE...]   initdb (first time) and start
#   postgres.sh stop STATE                       stop and delete everything
#   postgres.sh pause STATE / resume STATE       stop / start again, same port and data
# STATE is a folder of ours; it gets `url` (postgresql://...) and `cluster`
# (the data folder, under the system's temporary folder). PostgreSQL refuses
# to run as root, so as root it runs as the postgres user.
set -euo pipefail
command="${1:?start, stop, pause or resume}"
state="${2:?state folder}"
shift 2
bin="$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -1)"
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL is missing (scripts/install-deps.sh)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

launch() {
  local cluster="$1" port="$2"
  as_owner "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
    -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 $(cat "$cluster/options")" start > /dev/null
}

case "$command" in
  start)
    # A server left behind by an interrupted run goes first.
    [ -f "$state/cluster" ] && "$0" stop "$state"
    mkdir -p "$state"
    cluster="$(mktemp -d "${TMPDIR:-/tmp}/skarvo-postgres-XXXXXX")"
    chmod 755 "$cluster"
    [ "$(id -u)" -eq 0 ] && chown postgres "$cluster"
    as_owner "$bin/initdb" -D "$cluster/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 > "$cluster/initdb.log"
    options=""
    for setting in "$@"; do options="$options -c $setting"; done
    echo "$options" > "$cluster/options"
    port=""
    for _ in $(seq 1 20); do
      candidate=$(( 20000 + RANDOM % 40000 ))
      if launch "$cluster" "$candidate" 2> /dev/null; then port="$candidate"; break; fi
    done
    [ -n "$port" ] || { cat "$cluster/server.log" >&2; exit 1; }
    echo "$cluster" > "$state/cluster"
    echo "$port" > "$cluster/port"
    echo "postgresql://postgres@127.0.0.1:$port/postgres" > "$state/url"
    ;;
  pause)
    cluster="$(cat "$state/cluster")"
    as_owner "$bin/pg_ctl" -D "$cluster/data" -m fast -w stop > /dev/null
    ;;
  resume)
    cluster="$(cat "$state/cluster")"
    launch "$cluster" "$(cat "$cluster/port")"
    ;;
  stop)
    [ -f "$state/cluster" ] || exit 0
    cluster="$(cat "$state/cluster")"
    as_owner "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop > /dev/null 2>&1 || true
    rm -rf "$cluster" "$state/cluster" "$state/url"
    ;;
  *)
    echo "unknown command $command" >&2
    exit 2
    ;;
esac
