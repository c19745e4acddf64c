#!/usr/bin/env bash
# A demo plays back what was recorded, frame for frame: a short session is recorded with real
# keys and mouse, then played back from the command line twice, the second time squeezed onto
# one core beside a busy loop, and once more from the console's play_demo. Every frame's debug lines (state, player and camera, level, health) of both playbacks
# must equal those of the recording; among them the poses of every animated model and the hero's
# animations with their frames, which follow the demo's own clock.
source "$(dirname "$0")/lib.bash"
command -v xdotool >/dev/null || fail "xdotool is needed"

# Frame counts and positions of a history file: "frame N" headings, then that frame's lines.
frames_in() { grep -c '^frame ' "$1" 2>/dev/null || true; }
player_lines() { grep '^Player position' "$1" | sort -u | wc -l; }

export MORROWGLEAM_DEBUG_HISTORY=$WORK/recorded.history
GAME_ARGS=(--record-demo demos/session.dem)
open_game
new_game Tester
# Real keys: walk, turn with the mouse, jump, walk on; each held for frames the game drew.
xdotool keydown w
drive wait-frames 40 || fail "the game stopped drawing"
mouse_move 600 384
drive wait-frames 5 || fail "the game stopped drawing"
xdotool keydown space
drive wait-frames 4 || fail "the game stopped drawing"
xdotool keyup space
drive wait-frames 30 || fail "the game stopped drawing"
xdotool keyup w
drive wait-frames 10 || fail "the game stopped drawing"
quit_game
[ -s demos/session.dem ] || fail "no demo was written"
grep -qF "Demo demos/session.dem saved" morrowgleam.html || fail "the log does not say the demo was saved"
recorded=$(frames_in recorded.history)
[ "$recorded" -ge 80 ] || fail "only $recorded frames were recorded"
[ "$(player_lines recorded.history)" -ge 20 ] || fail "the hero hardly moved while recording"
poses=$(grep '^Poses ' recorded.history | sort -u | wc -l)
hero_frames=$(grep '^Player animation legs BOTH_WALK ' recorded.history | sort -u | wc -l)
[ "$poses" -ge 20 ] || fail "the models hardly moved while recording ($poses poses)"
[ "$hero_frames" -ge 8 ] || fail "the hero's walk showed only $hero_frames frames"

play_back() {
  export MORROWGLEAM_DEBUG_HISTORY=$WORK/$1.history
  GAME_ARGS=(--play-demo demos/session.dem --quit-after-demo)
  start_game
  wait_for_exit 300
  cmp -s recorded.history "$1.history" || {
    diff recorded.history "$1.history" | head -20 >&2
    fail "playback $1 differs from the recording"
  }
}

play_back first
# The second playback shares one core with a busy loop: frames take longer, the lines may not.
busy_core=$(taskset -pc $$ | sed 's/.*: //' | cut -d, -f1 | cut -d- -f1)
taskset -c "$busy_core" sh -c 'while :; do :; done' &
BUSY_PID=$!
trap 'rc=$?; kill "$BUSY_PID" 2>/dev/null || true; (exit $rc); cleanup' EXIT
GAME_RUNNER="taskset -c $busy_core"
play_back loaded
kill "$BUSY_PID"
GAME_RUNNER=

# From the console of the main menu: play_demo plays the same frames and ends in the menu.
export MORROWGLEAM_DEBUG_HISTORY=$WORK/console.history
GAME_ARGS=()
open_game
skip_intro
xdotool type --delay 30 '`'
xdotool type --delay 30 'play_demo session'
xdotool key Return
played() { local n; n=$(frames_in console.history); [ "${n:-0}" -ge "$recorded" ]; }
for _ in $(seq 1 1200); do played && break; kill -0 "$GAME_PID" || break; sleep 0.25; done
played || fail "play_demo drew $(frames_in console.history) of $recorded frames"
drive wait-state 5 30 || fail "the game did not return to the menu after the demo"
quit_game
cmp -s recorded.history console.history || {
  diff recorded.history console.history | head -20 >&2
  fail "play_demo from the console differs from the recording"
}
echo "recorded and played back $recorded frames, equal three times"
