#!/usr/bin/env bash
# The gallery: a picture of every screen and dialog of the game, headless, written to
# build/screens/ (NN_name.png, in the order a player meets them), so a look over the
# whole game is one command. It builds what it needs (the game, its resources, the
# server and one slot-screen test, with the dev preset unless QUILL_PRESET names
# another), starts the reference server on a free loopback port for the leaderboard and
# the machines to download, and plays scripted visits with a fixed seed. The rarer
# moments of a machine (five in a row, the big win, the double-up, the bonus game, the
# chest, the treasure map, the level-up) come from visits on machine data written for
# them (scripts/gallery_machine.py); the diamond pool's payout from that test. A visit
# that fails stops the gallery with the game's own message; the pictures taken so far
# stay.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$PWD"
preset="${QUILL_PRESET:-dev}"
build="$root/build/$preset"
out="$root/build/screens"

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j4 --target quillreels quillreels-server resources specials_screen_tests

rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A certificate authority for this run and a certificate for the loopback address.
(
  cd "$work"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj '/CN=Quill Reels gallery CA' -keyout ca.key -out ca.pem 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj '/CN=localhost' -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >server.ext
  openssl x509 -req -days 2 -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
    -extfile server.ext -out server.pem 2>/dev/null
)
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
url="https://127.0.0.1:$port"
"$build/bin/quillreels-server" --port "$port" --cert "$work/server.pem" --key "$work/server.key" \
  --content "$build/content" --db "$work/tournament.db" --access-log "$work/access.log" \
  >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  curl -s --cacert "$work/ca.pem" -o /dev/null "$url/" && break
  sleep 0.1
done

# One visit: a fresh data folder (or the one given), the script on standard input.
visit() {
  local name="$1" data="$2"
  shift 2
  mkdir -p "$data"
  sed "s#@OUT@#$out#g" >"$work/$name.txt"
  if ! ASAN_OPTIONS=detect_leaks=0 "$build/bin/quillreels" --headless --seed 7 --data-dir "$data" \
      --content-url "$url" --tournament-url "$url" --ca-file "$work/ca.pem" --script "$work/$name.txt" "$@" \
      >"$work/$name.out" 2>"$work/$name.log"; then
    echo "screens.sh: the visit '$name' failed:" >&2
    grep '^quillreels:' "$work/$name.log" >&2 || tail -5 "$work/$name.log" >&2
    exit 1
  fi
}

# The lobby and everything opened from it. The sandbox store asks, so its question shows.
visit lobby "$work/player" --store ask <<'EOF'
wait 4
shot @OUT@/01_lobby.png
tap cardDownload4
wait 0.05
shot @OUT@/01b_lobby_downloading.png
wait 1
tap carouselNext
wait 1
shot @OUT@/02_lobby_more_machines.png
tap carouselPrev
wait 1
tap cardButton1
wait 0.5
shot @OUT@/03_lobby_machine_chosen.png
tap settings
wait 0.5
shot @OUT@/04_settings.png
key back
wait 0.3
tap buyCoins
wait 0.6
shot @OUT@/05_shop_coins.png
tap buyGemsTab
wait 0.3
shot @OUT@/06_shop_gems.png
tap buyGems2
wait 0.7
shot @OUT@/07_purchase_question.png
tap storeQuestionYes
wait 0.6
shot @OUT@/08_purchase_granted.png
key back
wait 3
tap freeCoins
wait 0.5
shot @OUT@/09_offer_wall.png
tap offerWall500
wait 0.6
shot @OUT@/10_offer_wall_granted.png
wait 3
tap cardCollection1
wait 0.5
shot @OUT@/11_collection.png
key back
wait 0.3
key back
wait 0.7
shot @OUT@/12_quit_question.png
key back
wait 0.5
tap ranking
wait 2
shot @OUT@/13_leaderboard.png
tap rankingHelp
wait 0.5
shot @OUT@/14_lucky_mode_help.png
key back
wait 0.3
tap rankingNewName
wait 0.5
shot @OUT@/15_name_entry.png
type Quilly
wait 0.2
shot @OUT@/16_name_typed.png
key enter
wait 2.5
shot @OUT@/17_leaderboard_renamed.png
EOF

# The free bonus, three hours after the last one: the wheel, its advert offer, the
# sponsored break and the prize.
visit first-start "$work/bonus" <<'EOF'
wait 0.5
EOF
sed -i "/<key>lastBonusTime<\/key>/{n;s#<string>[0-9]*</string>#<string>$(($(date +%s) - 4 * 3600))</string>#}" \
  "$work/bonus/Settings.plist"
visit wheel "$work/bonus" <<'EOF'
wait 1.5
shot @OUT@/20_lobby_bonus_ready.png
tap collectBonus
wait 1.2
shot @OUT@/21_wheel.png
tap wheelSpin
wait 6.5
shot @OUT@/22_wheel_double_offer.png
tap adWatch
wait 2
shot @OUT@/23_advert_break.png
wait 4
shot @OUT@/24_wheel_prize.png
tap tipsCentre
wait 0.6
shot @OUT@/25_wheel_paid.png
EOF

# A machine, its pay table, and the way back to the lobby with the starter pack.
visit machine "$work/player" --slot 1 <<'EOF'
wait 3
shot @OUT@/30_machine.png
tap paytable
wait 1
shot @OUT@/31_paytable_pays.png
key right
wait 0.3
shot @OUT@/32_paytable_specials.png
key right
wait 0.3
shot @OUT@/33_paytable_lines.png
key right
wait 0.3
shot @OUT@/34_paytable_rules.png
key back
wait 1
tap booster
wait 0.6
shot @OUT@/35_booster.png
key back
wait 0.5
tap home
wait 3
shot @OUT@/36_starter_pack.png
EOF

# A machine's rarer moments, each on machine data of its own (scripts/gallery_machine.py
# writes them beside the shipped resources) so the seeded visit meets it on its first
# spins; every press is a player's. The player's data folder is named after the first
# visit that used it; a visit is named after both, as one recipe serves several visits.
rare() {
  local recipe="$1" data="$2"
  shift 2
  [[ -d "$work/res-$recipe" ]] || python3 "$root/scripts/gallery_machine.py" "$build/resources" "$work/res-$recipe" "$recipe"
  visit "$recipe-$data" "$work/$data" --slot 1 --resources "$work/res-$recipe" "$@"
}

# Five in a row, the big win and the double-up of the win.
rare wins wins <<'EOF'
wait 3
tap spin
waitfor fiveInARow 60
wait 1
shot @OUT@/60_five_in_a_row.png
waitfor bigWin 200
wait 1.2
shot @OUT@/61_big_win.png
wait 4
tap double
wait 1
shot @OUT@/62_double_up.png
tap doubleRed
wait 2.5
shot @OUT@/63_double_up_won.png
tap doubleTake
wait 2.5
shot @OUT@/64_double_up_taken.png
EOF

# The same player, rich from those wins, plays at the machine's largest bet with turbo
# and autoplay up to the next level: the level-up dialog stops the run.
rare quiet wins <<'EOF'
wait 3
tap maxBet
wait 4
tap turbo
tap autoplay
wait 0.5
shot @OUT@/66_autoplay_panel.png
tap autoplay100
waitfor levelUpDialog 400
wait 1
shot @OUT@/67_level_up.png
tap levelUpBack
wait 0.8
shot @OUT@/68_level_up_advert_offer.png
tap adCancel
wait 1
shot @OUT@/69_level_up_closed.png
EOF

# The risk bonus game: a roll, its result, and the prize taken.
rare bonus bonus <<'EOF'
wait 3
tap spin
waitfor bonusRisk 20
wait 1
shot @OUT@/70_bonus_game.png
tap bonusRisk
wait 0.8
shot @OUT@/71_bonus_game_rolling.png
wait 8
shot @OUT@/72_bonus_game_result.png
tap bonusTake
waitfor bonusWinDialog 10
wait 0.8
shot @OUT@/73_bonus_game_won.png
EOF

# A chest on the reels: its panel, opened for a sponsored break while the day's free
# chests last.
rare chest chest <<'EOF'
wait 3
tap spin
waitfor chestCancel 20
wait 1
shot @OUT@/74_chest_panel.png
tap chestAdvert
waitfor chestOK 20
wait 1.5
shot @OUT@/75_chest_opened.png
tap chestOK
wait 1
EOF

# The treasure map: its first piece, then autoplay until the ninth opens the map's game.
rare map map <<'EOF'
wait 3
tap spin
waitfor tipsCentre 20
wait 0.8
shot @OUT@/76_first_map_piece.png
tap tipsCentre
wait 1
tap autoplay
wait 0.5
tap autoplay10
waitfor treasureChest0 120
wait 1.5
shot @OUT@/78_treasure_map_game.png
tap treasureChest0
wait 1
tap treasureChest4
wait 1
shot @OUT@/79_treasure_map_picking.png
tap treasureChest8
wait 1
tap treasureChest2
wait 1
tap treasureChest6
waitfor adWatch 15
wait 0.8
shot @OUT@/80_treasure_map_double_offer.png
tap adCancel
waitfor treasureWin 15
wait 0.8
shot @OUT@/81_treasure_map_won.png
tap tipsCentre
wait 1.5
shot @OUT@/82_map_done.png
EOF

# The diamond pool paying out takes a player five diamonds, and after the second each
# comes with a few per cent a spin: no visit meets it in a few spins. The slot-screen
# test that holds four diamonds and forces the fifth on the game's own screen takes
# these two pictures instead.
ctest --preset "$preset" -R '^SlotScreenSpecialsTest.TheFifthDiamondFillsThePoolOnTheSlotScreen$' \
  --output-on-failure >"$work/pool.log" 2>&1 || {
  echo "screens.sh: the diamond pool's test failed:" >&2
  tail -20 "$work/pool.log" >&2
  exit 1
}
cp "$build/screenshots/specials/screen_bonus_pool_full.png" "$out/83_diamond_pool_full.png"
cp "$build/screenshots/specials/screen_bonus_pool_won.png" "$out/84_diamond_pool_won.png"

# Lucky Mode, first time on a machine: its help comes first.
visit lucky-mode "$work/lucky" <<'EOF'
wait 4
tap cardButton1
wait 0.4
tap cardMatch1
wait 3
shot @OUT@/40_lucky_mode_first_help.png
key back
wait 0.6
shot @OUT@/41_lucky_mode.png
tap spin
wait 4
shot @OUT@/42_lucky_mode_spun.png
EOF

# A player who runs out of coins: autoplay at the machine's largest bet spends them all,
# and one more press of Spin finds too few left. The visit's own lines, on standard
# input, follow.
broke() {
  local data="$1"
  shift
  rare quiet "$data" "$@" < <(
    cat <<'EOF'
wait 3
tap maxBet
wait 3
tap autoplay
wait 0.5
tap autoplay25
wait 60
tap spin
wait 0.8
EOF
    cat
  )
}

# The machine says so and offers a sponsored spin, which plays at the smallest bet.
broke broke <<'EOF'
shot @OUT@/85_not_enough_coins.png
tap adWatch
wait 7
shot @OUT@/86_advert_spin.png
EOF

# The same without an advert to offer: the coin shop opens with the words below it.
broke broke-no-ads --ads never <<'EOF'
shot @OUT@/87_not_enough_coins_shop.png
EOF

# The wide screen shape, once the server's machines have their cards (so the carousel
# pages and its arrows show), and its quit question.
visit wide "$work/wide" --screen FULLSCREEN <<'EOF'
wait 4.5
shot @OUT@/50_lobby_wide.png
tap carouselNext
wait 1
shot @OUT@/51_lobby_wide_paged.png
key back
wait 0.7
shot @OUT@/52_quit_question_wide.png
key back
EOF
visit wide-machine "$work/wide" --screen FULLSCREEN --slot 1 <<'EOF'
wait 3
shot @OUT@/53_machine_wide.png
EOF

echo "screens.sh: $(ls "$out" | wc -l) pictures in build/screens/"
