#!/usr/bin/env bash
# Starts the development server on 127.0.0.1 with its database in the data folder, then the game:
# in a window when a display is there, otherwise headless, writing screenshots to the data folder.
# The server stops when the game exits.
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

if [ -x "$server" ]; then
    "$server" serve --seed --port "$port" --db "$data/server.sqlite" >>"$data/server.log" 2>&1 &
    server_pid=$!
    # Wait until the server answers, at most five seconds.
    for _ in $(seq 50); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "dev run: server on http://127.0.0.1:$port/ (log: $data/server.log)"
fi

export TK_SERVER_BASE_URL="http://127.0.0.1:$port/"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$game" --data-dir "$data" "$@"
else
    mkdir -p "$data/screenshots"
    echo "dev run: no display; playing headless, screenshots in $data/screenshots"
    "$game" --data-dir "$data" --screenshot-every 2 "$data/screenshots" --after 20 "$@"
fi
