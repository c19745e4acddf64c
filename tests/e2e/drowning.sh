#!/usr/bin/env bash
# Deep water drowns. From a new game (saved at the hut) the hero walks east past the target
# range and wades into the lake; where the bottom falls below the level's kill height he dies,
# and the game starts again from the saved game: back at the hut door with full health.
source "$(dirname "$0")/lib.bash"

health_line() { grep -o 'health -\?[0-9]* of [0-9]*' "$MORROWGLEAM_DEBUG_LINES" 2>/dev/null || true; }

open_game
sleep 0.5
new_game anna
grep -qF "testlevel.xml" players.cfl || fail "the new game was not saved"
sleep 1

# Past the grenades by the door, round the bullets box, Mira and the herbs, to the western shore.
drive route -5 2.9 -4 0 14 -1 26 4 || fail "could not walk to the lake shore"
died=$(drive walk-until-dead 42 14 60) || fail "the hero did not drown in the lake"
read -r _ y _ <<<"$died"
awk -v y="$y" 'BEGIN { exit !(y < -1.3) }' || fail "the hero died at height $y, above the kill height"

drive wait-near -10 3.2 1.0 40 || fail "the game did not start again at the hut"
drive wait-level testlevel.xml 10 || fail "the restart left the valley"
for _ in $(seq 1 40); do
  [ "$(health_line)" = "health 100 of 100" ] && break
  sleep 0.25
done
[ "$(health_line)" = "health 100 of 100" ] || fail "the restart did not bring full health: $(health_line)"
read -r state _ y _ < <(drive where)
[ "$state" = 0 ] || fail "the game is in state $state after the restart"
awk -v y="$y" 'BEGIN { exit !(y > 0.8 && y < 1.6) }' || fail "the hero stands at height $y after the restart"

quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
echo "drowning passed"
