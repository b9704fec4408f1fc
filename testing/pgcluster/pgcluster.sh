#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and the demo.
#
#   pgcluster.sh start INFO_FILE   create, start and load it; write INFO_FILE
#   pgcluster.sh stop  INFO_FILE   stop it and remove everything start made
#
# The cluster lives in a temporary folder, listens on a free port of 127.0.0.1
# only, answers in English (lc_messages=C) and asks every TCP client for a
# password (scram-sha-256). INFO_FILE holds KEY=value lines (PGC_HOST, PGC_PORT,
# PGC_USER, PGC_PASSWORD, PGC_DATABASE, PGC_DIR, ...) that a shell can source.
set -euo pipefail

cmd=${1:-}
info=${2:-}
if [ -z "$cmd" ] || [ -z "$info" ]; then
    echo "usage: $0 start|stop INFO_FILE" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
info=$(realpath -m -- "$info")
# The server user may not be allowed into the caller's folder.
cd /

bindir=
for dir in /usr/lib/postgresql/*/bin; do
    [ -x "$dir/initdb" ] && bindir=$dir
done
if [ -z "$bindir" ] && command -v initdb >/dev/null; then
    bindir=$(dirname "$(command -v initdb)")
fi

# initdb refuses root: the server then runs as the postgres user.
as_server() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

stop_cluster() {
    [ -f "$info" ] || return 0
    local dir
    dir=$(sed -n 's/^PGC_DIR=//p' "$info")
    # Only ever remove a folder this script made.
    if [ -n "$dir" ] && [ -f "$dir/.pgcluster" ]; then
        if [ -f "$dir/data/postmaster.pid" ]; then
            as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
        fi
        rm -rf -- "$dir"
    fi
    rm -f -- "$info"
}

case "$cmd" in
stop)
    stop_cluster
    exit 0
    ;;
start)
    ;;
*)
    echo "unknown command: $cmd" >&2
    exit 2
    ;;
esac

if [ -z "$bindir" ]; then
    echo "PostgreSQL server binaries not found (install postgresql: scripts/setup)" >&2
    exit 1
fi

# A cluster left over by an interrupted run goes first.
stop_cluster

# The server user must be able to reach the folder: under root, a private
# TMPDIR would not do.
tmp=${TMPDIR:-/tmp}
[ "$(id -u)" = 0 ] && tmp=/tmp
dir=$(mktemp -d "$tmp/pgcluster.XXXXXX")
touch "$dir/.pgcluster"
# From here on a stop finds what this start made, even when the start fails or
# is killed half way: nothing is left running or lying in the temporary folder.
mkdir -p "$(dirname "$info")"
(umask 077 && echo "PGC_DIR=$dir" >"$info")
trap stop_cluster EXIT
trap 'exit 1' HUP INT TERM
chmod 755 "$dir"
mkdir -p "$dir/data" "$dir/socket"
# The socket admits the superuser without a password: only the server user may reach it.
chmod 700 "$dir/socket"
if [ "$(id -u)" = 0 ]; then
    chown -R postgres: "$dir"
fi

user=usu_simples
database=Retaguarda
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')

pwfile="$dir/superuser.pw"
od -An -N12 -tx1 /dev/urandom | tr -d ' \n' >"$pwfile"
[ "$(id -u)" = 0 ] && chown postgres: "$pwfile"
if ! as_server "$bindir/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    exit 1
fi
rm -f -- "$pwfile"

started=
for attempt in $(seq 1 20); do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    port_in_use "$port" && continue
    if as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
            -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c fsync=off -c lc_messages=C -c password_encryption=scram-sha-256" \
            start >/dev/null 2>&1; then
        started=1
        break
    fi
done
if [ -z "$started" ]; then
    echo "the test cluster did not start:" >&2
    cat "$dir/server.log" >&2 || true
    exit 1
fi

psql_super() {
    as_server "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/socket" -p "$port" -U postgres "$@"
}
# CREATEDB: a test that fills and counts whole tables makes a database of its own.
psql_super -d postgres \
    -c "CREATE ROLE $user LOGIN CREATEDB PASSWORD '$password'" \
    -c "CREATE DATABASE \"$database\" OWNER $user"
# The schema is loaded as the owner, so the tests may read and clear its tables.
as_server "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/socket" -p "$port" -U "$user" \
    -d "$database" <"$here/backoffice.sql" >/dev/null 2>"$dir/schema.log" || {
    cat "$dir/schema.log" >&2
    exit 1
}

umask 077
cat >"$info" <<INFO
PGC_HOST=127.0.0.1
PGC_PORT=$port
PGC_USER=$user
PGC_PASSWORD=$password
PGC_DATABASE=$database
PGC_DIR=$dir
PGC_SOCKET=$dir/socket
PGC_BINDIR=$bindir
INFO
trap - EXIT HUP INT TERM
echo "PostgreSQL test cluster on 127.0.0.1:$port in $dir"
