#!/usr/bin/env bash
# The shipped valley walk, played back and then timed: both runs draw the same frames, the timed
# one prints and logs its figures and writes them as one JSON line, and on the way the hero
# passes the hut's door, the lake shore, Mira's range and the plateau and ends by the guard.
# A damaged demo and one of a newer version are refused with a row and the exit code. The walk is game logic (movement, collision, the plateau's cinematic), so it is
# checked on a demo, whatever the machine's speed. When the valley changes, the demo plays other
# frames: record it again with scripts/record-demos.
source "$(dirname "$0")/lib.bash"
[ -f demos/valley.dem ] || fail "the game directory has no demos/valley.dem"

frames=$(sed -n '/^chunk frames /,/^check /p' demos/valley.dem | grep -c '^[0-9]')

export MORROWGLEAM_DEBUG_HISTORY=$WORK/first.history
GAME_ARGS=(--play-demo demos/valley.dem --quit-after-demo)
start_game
wait_for_exit 600

export MORROWGLEAM_DEBUG_HISTORY=$WORK/timed.history
GAME_ARGS=(--timedemo demos/valley.dem --timedemo-json figures.json --quit-after-demo)
start_game
wait_for_exit 600
cmp -s first.history timed.history || {
  diff first.history timed.history | head -20 >&2
  fail "the timed playback of the valley demo differs from the first"
}
[ "$(grep -c '^frame ' first.history)" -eq "$frames" ] || fail "the playback drew $(grep -c '^frame ' first.history) of $frames frames"

# Nearest approach to each place, from every frame's player line.
passes() {
  awk -v x="$1" -v z="$2" -v r="$3" -v above="${4:--100}" '
    /^Player position/ {
      split(substr($3, 2), p, ",")
      d = sqrt((p[1] - x) ^ 2 + (p[3] - z) ^ 2)
      if (p[2] > above && (best == "" || d < best)) best = d
    }
    END { exit !(best != "" && best <= r) }' first.history
}
hint="the valley changed? record the demo again with scripts/record-demos"
passes 2 1 1.5 || fail "the walk never left the hut ($hint)"
passes 22 2 1.5 || fail "the walk never reached the lake shore ($hint)"
passes 10 9 1.5 || fail "the walk never reached Mira's range ($hint)"
passes 0.3 -33 1.5 || fail "the walk never reached the steps ($hint)"
passes -6 -43.5 1.5 3 || fail "the walk never reached the guard on the plateau ($hint)"
grep -q '^6$' first.history || fail "the plateau's cinematic never played ($hint)"
line=$(grep -E '^demos/valley.dem: [0-9]+ frames in [0-9.]+ s, average [0-9.]+ ms \([0-9.]+ fps\), 1% low [0-9.]+ fps, worst [0-9.]+ ms$' stdout.txt) ||
  fail "no figures printed: $(cat stdout.txt)"
echo "$line"
grep -qF "$line" morrowgleam.html || fail "the figures are not in the log"
python3 - "$frames" <<'PY' || fail "figures.json does not hold the run: $(cat figures.json)"
import json, sys
lines = open("figures.json").read().splitlines()
assert len(lines) == 1, lines
f = json.loads(lines[0])
assert f["demo"] == "demos/valley.dem", f
assert f["frames"] == int(sys.argv[1]), (f["frames"], sys.argv[1])
assert f["seconds"] > 0 and f["average_ms"] > 0 and f["worst_ms"] >= f["average_ms"], f
assert 0 < f["low1_fps"] <= f["average_fps"], f
PY

refused() {
  local file=$1 reason=$2 rc=0
  GAME_ARGS=(--play-demo "$file" --quit-after-demo)
  start_game
  for _ in $(seq 1 600); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
  wait "$GAME_PID" || rc=$?
  GAME_PID=
  [ "$rc" -eq 1 ] || fail "$file: exit code $rc, not 1"
  error_rows | grep -qF "Demo $file refused: $reason" || fail "$file: no row saying it was refused ($reason)"
}
# One frame a millisecond longer: the first that carries input, whatever the recording machine's
# frame times were.
awk '!done && /^chunk frames / { inside = 1 } inside && !done && /^[0-9]+ / { sub(/^[0-9]+/, $1 + 1); done = 1 } { print }' \
  demos/valley.dem >damaged.dem
cmp -s damaged.dem demos/valley.dem && fail "could not damage the demo"
refused damaged.dem "its check word does not match"
sed '1s/DEMO 1$/DEMO 7/' demos/valley.dem >newer.dem
refused newer.dem "it was made by a newer game (version 7"
echo "the valley demo played and timed alike, $frames frames"
