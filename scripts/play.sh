#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the optimised game with its resources and
# the server it starts (nothing else: no tests, no benchmarks), starts the reference
# content and tournament server on loopback (HTTPS with a local certificate authority
# made once), and starts the game in a window pointed at it. With the server down the
# game plays its preloaded machines offline.
# Arguments go to quillreels (for example --screen FULLSCREEN). A window needs a
# display; without one, ask for a headless run, for example:
#   scripts/play.sh --headless --seconds 2 --screenshot out.png
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

headless=0
for arg in "$@"; do
  [[ "$arg" == "--headless" ]] && headless=1
done
if ((!headless)) && [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "play.sh: no display to open the game's window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "play.sh: run it on a desktop, or ask for a run without a window, for example:" >&2
  echo "  scripts/play.sh --headless --seconds 2 --screenshot out.png" >&2
  exit 1
fi

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target quillreels quillreels-server resources

build=build/release
local_dir="$build/local-server"
port="${QUILL_SERVER_PORT:-8443}"
mkdir -p "$local_dir"

# A certificate authority of this machine's own and a certificate for localhost.
if [[ ! -f "$local_dir/server.pem" ]]; then
  (
    cd "$local_dir"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 825 \
      -subj '/CN=Quill Reels local CA' -keyout ca.key -out ca.pem 2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
      -subj '/CN=localhost' -keyout server.key -out server.csr 2>/dev/null
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' > server.ext
    openssl x509 -req -days 825 -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
      -extfile server.ext -out server.pem 2>/dev/null
    chmod 600 ca.key server.key
  )
fi

server_pid=""
if "$build/bin/quillreels-server" --port "$port" --cert "$local_dir/server.pem" --key "$local_dir/server.key" \
     --content "$build/content" --db "$local_dir/tournament.db" \
     --access-log "$local_dir/access.log" >"$local_dir/server.log" 2>&1 &
then
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
fi

url="https://127.0.0.1:$port"
"$build/bin/quillreels" --content-url "$url" --tournament-url "$url" --ca-file "$PWD/$local_dir/ca.pem" "$@"
