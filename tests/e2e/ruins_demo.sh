#!/usr/bin/env bash
# The shipped ruins fight, played back twice: the ruins' cinematic runs, the hero walks to the
# hall door and every shot he fires reaches the event queue, the same way both times. When the
# ruins change, record the demo again with scripts/record-demos.
source "$(dirname "$0")/lib.bash"
[ -f demos/ruins.dem ] || fail "the game directory has no demos/ruins.dem"
hint="the ruins changed? record the demo again with scripts/record-demos"

for run in first second; do
  export MORROWGLEAM_DEBUG_HISTORY=$WORK/$run.history
  GAME_ARGS=(--play-demo demos/ruins.dem --quit-after-demo)
  start_game
  wait_for_exit 600
done
cmp -s first.history second.history || {
  diff first.history second.history | head -20 >&2
  fail "two playbacks of the ruins demo differ"
}
grep -q '^6$' first.history || fail "the ruins' cinematic never played ($hint)"
[ "$(grep -c '^Level ruins.xml ' first.history)" -eq "$(grep -c '^frame ' first.history)" ] ||
  fail "the playback left the ruins ($hint)"
shots=$(grep -c '^[1-9][0-9]* events cleared' first.history || true)
[ "$shots" -ge 5 ] || fail "only $shots frames handled events: the fight did not happen ($hint)"
last=$(grep '^Player position' first.history | tail -n 1)
awk -v l="$last" 'BEGIN { split(substr(l, 18), p, ","); exit !(p[3] < 6 && p[3] > 1) }' ||
  fail "the hero did not reach the hall door: $last ($hint)"
echo "the ruins demo played twice alike; $shots frames handled the fight's events"
