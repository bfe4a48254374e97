#!/usr/bin/env bash
# Runs a test program against a throwaway PostgreSQL cluster: initdb in a private temporary folder
# as an unprivileged user (PostgreSQL refuses to run as root), listening on a Unix socket in that
# folder only, removed afterwards. The program finds the cluster in TK_SERVER_TEST_POSTGRES.
# Where PostgreSQL cannot start, says why and exits 77, which CTest reports as skipped.
set -u
program=$1
shift

skip() {
    echo "SKIPPED: the PostgreSQL tests did not run: $*" >&2
    exit 77
}

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    skip "PostgreSQL is not installed (Debian package postgresql)"
fi

as=()
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    owner=""
    for candidate in postgres nobody; do
        if id "$candidate" >/dev/null 2>&1; then
            owner=$candidate
            break
        fi
    done
    [ -n "$owner" ] || skip "no unprivileged user to run PostgreSQL as"
    as=(setpriv --reuid="$owner" --regid="$(id -g "$owner")" --clear-groups --)
fi

folder=$(mktemp -d /tmp/tk-pg-XXXXXX)
chmod 700 "$folder"
[ "$(id -u)" -eq 0 ] && chown "$owner" "$folder"
stop() {
    "${as[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1
    rm -rf "$folder"
}
trap stop EXIT

if ! (cd "$folder" && "${as[@]}" "$bin/initdb" -D "$folder/data" --no-sync -U tumblekit --auth=trust --locale=C -E UTF8 \
    >"$folder/initdb.log" 2>&1); then
    skip "initdb failed: $(tail -n 3 "$folder/initdb.log")"
fi
port=$((20000 + RANDOM % 20000))
# The cluster is thrown away with the run, so it does not wait for the disk: a commit's flush on a
# disk that other programs keep busy can take longer than a test's request may. A server process
# killed by a test leaves its committed work in the running cluster all the same. pg_ctl -w polls
# the cluster until it takes connections (bounded generously for a loaded machine).
if ! (cd "$folder" && "${as[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 180 \
    -o "-c listen_addresses='' -k $folder -p $port -c max_connections=50 -c shared_buffers=32MB -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start \
    >/dev/null 2>&1); then
    skip "the cluster did not start: $(tail -n 3 "$folder/server.log" 2>/dev/null)"
fi

export TK_SERVER_TEST_POSTGRES="postgresql://tumblekit@/postgres?host=$folder&port=$port"
"$program" "$@"
