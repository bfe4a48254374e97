#!/usr/bin/env bash
# Starts the development server on 127.0.0.1 with its database in the data folder, then the game:
# in a window when a display is there, otherwise headless, writing screenshots to the data folder.
# The server stops when the game exits. With TK_SERVER_BASE_URL set, the game plays against that
# server instead and none is started here.
set -euo pipefail
build=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
data=${TUMBLEKIT_DATA_DIR:-$root/data}
port=${TUMBLEKIT_PORT:-8642}
mkdir -p "$data"

server="$build/server/tumblekit-server"
game="$build/desktop/tumblekit"
[ -x "$game" ] || { echo "dev run: the game was not built ($game)" >&2; exit 1; }

server_pid=
stop_server() {
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap stop_server EXIT INT TERM

if [ -n "${TK_SERVER_BASE_URL:-}" ]; then
    echo "dev run: playing against $TK_SERVER_BASE_URL (TK_SERVER_BASE_URL); no local server started"
else
    [ -x "$server" ] || { echo "dev run: the server was not built ($server)" >&2; exit 1; }
    log="$data/server.log"
    logged_before=$(stat -c %s "$log" 2>/dev/null || echo 0)
    "$server" serve --seed --port "$port" --db "$data/server.sqlite" >>"$log" 2>&1 &
    server_pid=$!
    # Wait until this server says it listens, at most five seconds; one that ended says why.
    up=
    for _ in $(seq 50); do
        if tail -c +"$((logged_before + 1))" "$log" | grep -q "listening on http://127.0.0.1:$port/"; then
            up=1
            break
        fi
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$up" ]; then
        echo "dev run: the server did not come up on port $port (TUMBLEKIT_PORT picks another); its log:" >&2
        tail -c +"$((logged_before + 1))" "$log" | tail -n 5 >&2
        exit 1
    fi
    echo "dev run: server on http://127.0.0.1:$port/ (log: $data/server.log)"
    export TK_SERVER_BASE_URL="http://127.0.0.1:$port/"
fi

window_asked=
for argument in "$@"; do
    [ "$argument" = --window ] && window_asked=1
done
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "$window_asked" ]; then
    "$game" --data-dir "$data" "$@"
else
    mkdir -p "$data/screenshots"
    echo "dev run: no display; playing headless, screenshots in $data/screenshots"
    "$game" --data-dir "$data" --screenshot-every 2 "$data/screenshots" --after 20 "$@"
fi
