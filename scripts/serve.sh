#!/usr/bin/env bash
# The whole world boards' service on this machine: a private PostgreSQL cluster (made once,
# in a folder outside the repository), the migrations, the API on 127.0.0.1:8080 with two
# verification workers playing runs with the game just built, and the web build (build/web/)
# at / when it is there. Ctrl-C stops it all.
#   LAYERFALL_PORT      the API's port (8080)
#   LAYERFALL_STATE     the service's folder: pg/ (the cluster), games/, scratch/
#                       (/var/lib/layerfall-server as root, else ~/.local/share/layerfall-server)
#   LAYERFALL_WORKERS   verification workers (2)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
port=${LAYERFALL_PORT:-8080}
workers=${LAYERFALL_WORKERS:-2}
if [ "$(id -u)" -eq 0 ]; then
  state=${LAYERFALL_STATE:-/var/lib/layerfall-server}
  pguser=layerfall-pg
  as_pg() { runuser -u "$pguser" -- "$@"; }
else
  state=${LAYERFALL_STATE:-${XDG_DATA_HOME:-$HOME/.local/share}/layerfall-server}
  pguser=$(id -un)
  as_pg() { "$@"; }
fi

bash scripts/setup.sh
bash scripts/setup-server.sh
bash scripts/build.sh release
server=$repo/build/release/server/layerfall-server
game=$repo/build/release/layerfall
version=$(sed -n 's/.*kGameVersion = "\(.*\)".*/\1/p' src/core/version.h)
[ -x "$server" ] && [ -x "$game" ] && [ -n "$version" ] || { echo "serve: the build made no server or game"; exit 1; }

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
pgdata=$state/pg
sock=$state/socket
mkdir -p "$state" "$sock" "$state/scratch" "$state/games/$version"
chmod 711 "$state"
[ "$(id -u)" -eq 0 ] && chown "$pguser" "$sock"
if [ ! -f "$pgdata/PG_VERSION" ]; then
  echo "serve: making the database cluster in $pgdata"
  mkdir -p "$pgdata"
  [ "$(id -u)" -eq 0 ] && chown "$pguser" "$pgdata"
  chmod 700 "$pgdata"
  as_pg "$pgbin/initdb" -D "$pgdata" -U layerfall --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$state/initdb.log"
  # Only the private socket: nothing listens on the network.
  as_pg tee -a "$pgdata/postgresql.conf" >/dev/null <<CONF
listen_addresses = ''
unix_socket_directories = '$sock'
max_connections = 200
shared_buffers = 256MB
CONF
fi
if ! as_pg "$pgbin/pg_ctl" -D "$pgdata" status >/dev/null 2>&1; then
  as_pg "$pgbin/pg_ctl" -D "$pgdata" -l "$pgdata/server.log" -w -t 60 start >/dev/null
fi
pids=()
stop() {
  trap - EXIT INT TERM
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null && wait "${pids[@]}" 2>/dev/null
  as_pg "$pgbin/pg_ctl" -D "$pgdata" -m fast -w stop >/dev/null 2>&1 || true
}
trap stop EXIT INT TERM
as_pg "$pgbin/psql" -h "$sock" -U layerfall -d postgres -Atqc "SELECT 1 FROM pg_database WHERE datname = 'layerfall'" |
  grep -q 1 || as_pg "$pgbin/createdb" -h "$sock" -U layerfall layerfall

ln -sfn "$game" "$state/games/$version/layerfall"
ln -sfn "$repo/data" "$state/games/$version/data"
export LAYERFALL_DATABASE_URL="postgresql:///layerfall?host=$sock&user=layerfall"
export LAYERFALL_GAMES=$state/games LAYERFALL_SCRATCH=$state/scratch
"$server" migrate
# A fresh start of this one-machine service forgets the rate windows of the last one (its own
# clients all come from 127.0.0.1); while it runs, every instance counts in the same table.
as_pg "$pgbin/psql" -h "$sock" -U layerfall -d layerfall -qc "DELETE FROM rate_counts" >/dev/null
web=()
[ -f build/web/index.html ] && web=(--web "$repo/build/web")
"$server" serve --listen "127.0.0.1:$port" "${web[@]}" &
pids+=($!)
for _ in $(seq 1 "$workers"); do
  "$server" verify &
  pids+=($!)
done
echo "serve: the API is on http://127.0.0.1:$port/api/v1/ (the game: Layerfall $version; $workers workers)"
wait -n "${pids[@]}"
echo "serve: a process of the service ended; stopping"
