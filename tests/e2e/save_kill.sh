#!/usr/bin/env bash
# Saves survive a kill at any moment. The game is started again and again on saved lists that
# already hold heroes and settings, made to save (save_config in the console, a new game from
# the menu, the settings written at quit) and killed with SIGKILL at a different moment around
# one of those saves each time: a watcher sees the save's temporary file opened and kills the
# game a chosen number of microseconds later. After every kill players.cfl and settings.cfl
# must read whole, hold every entry they held before with the same bytes, and never have been
# taken for damaged. Several games run side by side, each on a display and in a game directory
# of its own, so the many starts fit a short run.
source "$(dirname "$0")/lib.bash"
command -v xdotool >/dev/null || fail "xdotool is needed"

LISTS=$E2E_DIR/save_lists.py
# lib.bash has moved into the run's copy; each lane copies the game directory itself.
GAME_DIR=$(cd "$OLDPWD" && realpath "$GAME_SRC")
# Runs with their kill moments; one run in eight starts a new game. The other runs save from
# the console, which no load can make miss a key, and are enough for 50 kills by themselves.
RUNS=60
cores=$(nproc 2>/dev/null || echo 2)
LANES=$((cores >= 8 ? 4 : 2))
console_code=$(awk '$1 == "CMD_SHOWCONSOLE" {print $2}' input.cfg)
[ -n "$console_code" ] || fail "input.cfg names no console key"
console_char=$(printf "\\$(printf '%03o' "$console_code")")
PIDS=$WORK/pids
: >"$PIDS"

stop_lanes() {
  local pid
  while read -r pid; do
    kill -CONT "$pid" 2>/dev/null || true
    kill -9 "$pid" 2>/dev/null || true
  done <"$PIDS"
}
trap 'rc=$?; set +e; stop_lanes; (exit $rc); cleanup' EXIT

# The kill moment of run r: microseconds after the save opened its temporary file, finely
# spread over the save itself, and now and then far enough to fall between two saves.
kill_delay() {
  local r=$1 d=$(((r * 53) % 2000))
  [ $((r % 7)) -eq 3 ] && d=$((d * 20))
  echo "$d"
}
is_new_game_run() { [ $((r % 8)) -eq 1 ]; }

lane_fail() {
  echo "lane $LANE run $RUN: $*" >"$LANE_DIR/failed"
  exit 1
}

start_lane_display() {
  : >"$LANE_DIR/display.txt"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset -extension MIT-SHM 3>"$LANE_DIR/display.txt" \
    >"$LANE_DIR/xvfb.log" 2>&1 &
  echo $! >>"$PIDS"
  for _ in $(seq 1 100); do
    [ -s "$LANE_DIR/display.txt" ] && break
    sleep 0.05
  done
  [ -s "$LANE_DIR/display.txt" ] || lane_fail "Xvfb gave no display number"
  export DISPLAY=":$(tr -d '[:space:]' <"$LANE_DIR/display.txt")"
}

game_alive() { [ -n "$GAME" ] && kill -0 "$GAME" 2>/dev/null && ! grep -q '^[^)]*) Z' "/proc/$GAME/stat" 2>/dev/null; }

start_lane_game() {
  (cd "$LANE_DIR" && exec env ALSOFT_DRIVERS=null MORROWGLEAM_DEBUG_LINES="$LANE_DIR/debuglines.txt" \
    ./morrowgleam >stdout.txt 2>stderr.txt) &
  GAME=$!
  echo "$GAME" >>"$PIDS"
  rm -f "$LANE_DIR/debuglines.txt"
  local wid=
  for _ in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --pid "$GAME" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    game_alive || lane_fail "the game ended before its window showed"
    sleep 0.1
  done
  [ -n "$wid" ] || lane_fail "the game window never showed"
  timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true
  WID=$wid
}

# Waits until the game is gone (killed) or the check holds; 1 when neither came within the
# given seconds (a bound for giving up only, counted by the shell's clock so that a slow
# machine does not stretch it).
until_dead_or() {
  local give_up=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$give_up" ]; do
    game_alive || return 0
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
has_settings_entry() { grep -qaF "$1" "$LANE_DIR/settings.cfl" 2>/dev/null; }
# The debug lines start with the game state; the game writes them only while a level runs.
playing() { [ "$(grep -m 1 -xE -- '-?[0-9]+' "$LANE_DIR/debuglines.txt" 2>/dev/null)" = 0 ]; }

# Types the command; a key lost on a busy display leaves a line the console does not know, so
# the line is typed again until the entry is there.
console_save() {
  local name=$1
  for _ in 1 2 3; do
    xdotool type --delay 10 -- "save_config $name" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    until_dead_or 10 has_settings_entry "$name" && return 0
  done
  lane_fail "save_config $name never reached settings.cfl"
}

hold() {
  xdotool keydown "$1" 2>/dev/null || true
  sleep 0.3
  xdotool keyup "$1" 2>/dev/null || true
}

# The menu as a player takes it: New Game, the hero's name, "[ Create New ]" settings and their
# name.
# The menu looks at held keys once a frame, so on a machine too busy to draw a frame while a
# key is held the new game does not start; 1 then.
menu_new_game() {
  hold space
  sleep 1.5
  hold Return
  sleep 0.5
  xdotool type --delay 30 -- "$1" 2>/dev/null || true
  hold Return
  sleep 0.5
  hold Return
  sleep 0.5
  xdotool type --delay 30 -- "$2" 2>/dev/null || true
  hold Return
  until_dead_or 60 playing
}

quit_or_be_killed() {
  game_alive || return 0
  kill -TERM "$GAME" 2>/dev/null || true
  until_dead_or 20 false || lane_fail "the game did not end after SIGTERM"
}

one_run() {
  local r=$RUN delay saves
  delay=$(kill_delay "$r")
  python3 "$LISTS" snapshot "$LANE_DIR" "$LANE_DIR/before.json" || lane_fail "the lists did not read whole before the run"
  local stale=no
  ls "$LANE_DIR"/*.cfl.tmp >/dev/null 2>&1 && stale=yes
  local names=("$(printf '\243LATEST')" seed)
  # A new game saves players.cfl (and its settings unless they are the shipped defaults), and
  # the console saves once more; the other runs save from the console three times. Every run
  # saves its settings once more at its quit.
  local list=
  if is_new_game_run; then
    list=players.cfl
    saves=1
    [ $((r % 32)) -eq 9 ] && list=settings.cfl
  else
    saves=$((1 + r % 4))
  fi
  start_lane_game
  rm -f "$LANE_DIR/watching"
  python3 "$LISTS" killer "$LANE_DIR" "$GAME" "$saves" "$delay" "$LANE_DIR/watching" $list >"$LANE_DIR/kill.txt" &
  local killer=$!
  echo "$killer" >>"$PIDS"
  # Nothing is saved before the watcher is in place, or it would count the saves wrong.
  for _ in $(seq 1 300); do
    [ -e "$LANE_DIR/watching" ] && break
    kill -0 "$killer" 2>/dev/null || lane_fail "the watcher ended: $(cat "$LANE_DIR/kill.txt")"
    sleep 0.05
  done
  [ -e "$LANE_DIR/watching" ] || lane_fail "the watcher never started"
  if is_new_game_run; then
    names+=("n$r")
    if ! menu_new_game "k$r" "n$r"; then
      echo "run $r: the menu missed a key, no new game" >>"$LANE_DIR/missed.txt"
      kill -9 "$GAME" 2>/dev/null || true
    fi
    if game_alive; then
      xdotool type -- "$console_char" 2>/dev/null || true
      names+=("r${r}g")
      console_save "r${r}g"
    fi
  else
    xdotool type -- "$console_char" 2>/dev/null || true
    for i in 1 2 3; do
      game_alive || break
      names+=("r${r}c$i")
      console_save "r${r}c$i"
    done
  fi
  quit_or_be_killed
  wait "$GAME" 2>/dev/null || true
  wait "$killer" 2>/dev/null || true
  GAME=
  python3 "$LISTS" check "$LANE_DIR" "$LANE_DIR/before.json" "${names[@]}" >"$LANE_DIR/compared.txt" 2>"$LANE_DIR/check.txt" ||
    lane_fail "after $(cat "$LANE_DIR/kill.txt"): $(cat "$LANE_DIR/check.txt")"
  local what saved left=no changed=-
  what=$(cat "$LANE_DIR/kill.txt")
  saved=$(sed -n 's/^killed .* of \(.*\)$/\1/p' <<<"$what")
  if [ -n "$saved" ]; then
    [ -e "$LANE_DIR/$saved.tmp" ] && left=yes
    changed=$(sed -n "s/^$saved //p" "$LANE_DIR/compared.txt")
  fi
  echo "run $r delay ${delay}us stale-tmp-before $stale | $what | file $changed, tmp left $left" >>"$LANE_DIR/runs.txt"
}

lane_main() {
  LANE=$1
  LANE_DIR=$WORK/lane$LANE
  mkdir -p "$LANE_DIR"
  cp -r "$GAME_DIR/." "$LANE_DIR/"
  rm -f "$LANE_DIR"/players.cfl "$LANE_DIR"/*.tmp
  # A small window draws fast, so the lanes share the machine well.
  sed -i 's/^WINDOW_WIDTH .*/WINDOW_WIDTH 320/; s/^WINDOW_HEIGHT .*/WINDOW_HEIGHT 240/; s/^FULLSCREEN .*/FULLSCREEN 0/' \
    "$LANE_DIR/window.cfg"
  python3 "$LISTS" seed "$LANE_DIR" 5 || lane_fail "could not seed the lists"
  start_lane_display
  for ((RUN = LANE; RUN < RUNS; RUN += LANES)); do one_run; done
  # A last run that is not killed: a stale temporary file from the kills does no harm.
  RUN=final
  python3 "$LISTS" snapshot "$LANE_DIR" "$LANE_DIR/before.json" || lane_fail "the lists did not read whole"
  start_lane_game
  xdotool type -- "$console_char" 2>/dev/null || true
  console_save "fin$LANE"
  kill -TERM "$GAME"
  local rc=0
  wait "$GAME" || rc=$?
  [ "$rc" -eq 0 ] || lane_fail "the last run ended with $rc"
  GAME=
  python3 "$LISTS" check "$LANE_DIR" "$LANE_DIR/before.json" "$(printf '\243LATEST')" "fin$LANE" >/dev/null 2>"$LANE_DIR/check.txt" ||
    lane_fail "$(cat "$LANE_DIR/check.txt")"
  # A kill may have left players.cfl.tmp, which this run has no reason to touch.
  [ ! -e "$LANE_DIR/settings.cfl.tmp" ] || lane_fail "a clean save left its temporary file"
  echo ok >"$LANE_DIR/done"
}

lanes=()
for ((lane = 0; lane < LANES; lane++)); do
  # Each lane's shell reports its killed games; that goes to a file of its own.
  (lane_main "$lane") 2>"$WORK/lane$lane.err" &
  lanes+=($!)
  echo "$!" >>"$PIDS"
done
status=0
for pid in "${lanes[@]}"; do wait "$pid" || status=1; done
for ((lane = 0; lane < LANES; lane++)); do
  [ -e "$WORK/lane$lane/failed" ] && fail "$(cat "$WORK/lane$lane/failed")"
  [ -e "$WORK/lane$lane/done" ] || fail "lane $lane did not finish: $(grep -v Killed "$WORK/lane$lane.err" | tail -5)"
done
[ "$status" -eq 0 ] || fail "a lane failed"

cat "$WORK"/lane*/runs.txt >"$WORK/runs.txt"
runs=$(wc -l <"$WORK/runs.txt")
killed=$(grep -c '| killed ' "$WORK/runs.txt" || true)
settings_kills=$(grep -c 'of settings.cfl | ' "$WORK/runs.txt" || true)
players_kills=$(grep -c 'of players.cfl | ' "$WORK/runs.txt" || true)
tmp_left=$(grep -c 'tmp left yes' "$WORK/runs.txt" || true)
kept_old=$(grep -c 'file same' "$WORK/runs.txt" || true)
took_new=$(grep -c 'file new' "$WORK/runs.txt" || true)
stale=$(grep -c 'stale-tmp-before yes' "$WORK/runs.txt" || true)
[ "$runs" -eq "$RUNS" ] || fail "$runs runs of $RUNS were made"
[ "$killed" -ge 50 ] || fail "only $killed runs were killed at a save"
[ "$players_kills" -ge 1 ] || fail "no new game was killed while saving players.cfl"
missed=$( (cat "$WORK"/lane*/missed.txt 2>/dev/null || true) | wc -l)
echo "save_kill: $runs runs ($missed new games lost to a missed menu key), $killed killed during or after a save ($settings_kills settings.cfl, $players_kills players.cfl);" \
  "the saved file was the old one $kept_old times and the new one $took_new times; a temporary file was left" \
  "$tmp_left times and met by the next start $stale times; every list read whole with every earlier entry"
if [ -n "${E2E_KEEP:-}" ]; then mkdir -p "$E2E_KEEP" && cp "$WORK/runs.txt" "$E2E_KEEP/"; fi
echo "save_kill passed"
