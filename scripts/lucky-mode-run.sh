#!/usr/bin/env bash
# A whole Lucky Mode run of the real game against the real tournament server, both on
# loopback and without a display: the game registers, plays a three-minute run on
# machine 1 (a spin every few seconds), reports it and shows the leaderboard, which
# must hold the player's name and score. The game runs in its window loop on SDL's
# off-screen video driver, so its time is wall time, as the server's checks expect
# (a --headless run skips time and its report would come too early); it takes about
# four minutes. Exit status 0 when the run is on the board.
#
#   scripts/lucky-mode-run.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/release}"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A certificate authority for this run only, and a certificate for 127.0.0.1.
(
  cd "$work"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj '/CN=Lucky Mode run CA' -keyout ca.key -out ca.pem 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj '/CN=localhost' -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' > server.ext
  openssl x509 -req -days 2 -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
    -extfile server.ext -out server.pem 2>/dev/null
)

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$build/bin/quillreels-server" --port "$port" --cert "$work/server.pem" --key "$work/server.key" \
  --content "$build/content" --db "$work/tournament.db" --access-log "$work/access.log" \
  >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q serving "$work/server.log" && break; sleep 0.1; done

# The player has a name (the script cannot type one into the name entry).
mkdir -p "$work/data"
cat > "$work/data/Settings.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>username</key><string>Script Player</string></dict></plist>
PLIST

{
  echo "wait 3"
  echo "tap cardButton1"
  echo "wait 1"
  echo "tap cardMatch1"
  echo "wait 6"
  echo "tap helpOK"
  echo "wait 1"
  for _ in $(seq 40); do echo "tap spin"; echo "wait 4.5"; done
  # The clock runs out, the last spin finishes, the report goes and the board comes.
  echo "wait 20"
  echo "shot $work/board.png"
  echo "dump"
} > "$work/run.txt"

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bin/quillreels" --data-dir "$work/data" \
  --tournament-url "https://127.0.0.1:$port" --content-url "https://127.0.0.1:$port" --ca-file "$work/ca.pem" \
  --script "$work/run.txt" --seconds 240 >"$work/game.log" 2>&1

cp "$work/board.png" "${QUILL_RUN_SHOT:-/tmp/lucky-mode-run-board.png}" 2>/dev/null || true
echo "tournament requests (access log):"
grep -o '"POST [^"]*" [0-9]*' "$work/access.log" | sort | uniq -c
score=$(grep -o '"name":"rankingBestScore"[^}]*"text":"[0-9]*"' "$work/game.log" | grep -o '"text":"[0-9]*"' | tr -dc 0-9)
if grep -q '"text":"Script Player"' "$work/game.log" && grep -q '"name":"rankingRank"[^}]*"text":"1"' "$work/game.log"; then
  echo "on the board: Script Player, rank 1, best score ${score:-?} (screenshot ${QUILL_RUN_SHOT:-/tmp/lucky-mode-run-board.png})"
  exit 0
fi
echo "the run is not on the board; the game's log:" >&2
grep -i "tournament\|answered\|refused" "$work/game.log" "$work/server.log" >&2 || true
exit 1
