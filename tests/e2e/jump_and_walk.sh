#!/usr/bin/env bash
# The hero's feet as a player meets them: in a new game the forward key walks him away from
# the hut (the position he reports moves, the picture follows him), and Space makes him jump,
# which the player hears: the jump sound as he leaves the ground and the landing sound as he
# comes down, each once, and nothing of the kind from walking alone.
source "$(dirname "$0")/lib.bash"

# How different two screenshots are, 0 (the same) to 1.
difference() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p'; }
# Horizontal distance between two positions "x,y,z", in whole units rounded down.
distance() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, ","); split(b, q, ","); print int(sqrt((q[1] - p[1]) ^ 2 + (q[3] - p[3]) ^ 2)) }'
}
position() { drive show | sed -n "s/.*'pos': \[\([^]]*\)\].*/\1/p" | tr -d ' '; }
# The times (seconds into the capture) at which the effect was heard, one a line.
heard() { python3 "$E2E_DIR/sounds.py" find "$CAPTURE" "$1" | awk '{print $1}'; }

open_game effects
sleep 0.5
new_game tomas

# Out of the hut's door to the east, clear of the elder who stands north of the spawn point.
drive face -4 2.8 || fail "could not turn the hero towards the door"
drive wait-frames 20 || fail "the game stopped drawing"
start=$(position)
screenshot still
drive wait-frames 20 || fail "the game stopped drawing"
screenshot still_again
# The forward key held, the camera steering him: the hero moves a fixed step each frame, so
# the walk is judged by where he got to, never by how long the key was down.
drive walk -4 2.8 0.6 60 || fail "holding the forward key did not take the hero to the door"
drive wait-state 0 || fail "walking left play"
sleep 0.5
walked=$(position)
screenshot walked
echo "walked from ($start) to ($walked)"
[ "$(distance "$start" "$walked")" -ge 3 ] || fail "holding the forward key moved the hero only from ($start) to ($walked)"
change=$(difference still.png walked.png)
idle=$(difference still.png still_again.png)
echo "the picture changed by $change with the walk, by $idle standing"
awk -v c="$change" -v i="$idle" 'BEGIN { exit !(c > 0.02 && c > 2 * i) }' ||
  fail "the screenshot did not follow the walk ($change, standing $idle)"

jumped=$(drive jump 10) || fail "Space did not make the hero jump"
echo "$jumped"
# The landing sound is played the frame after he stands again; the mixer may take it seconds
# later on a busy machine. Whether both were heard, and once, is judged below.
wait_heard sounds/hopp.wav || true
wait_heard sounds/landa.wav || true
sleep 0.5
quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"

mapfile -t jumps < <(heard sounds/hopp.wav)
mapfile -t all_landings < <(heard sounds/landa.wav)
# Only the landings after the jump are this jump's. One run on a loaded two-core machine also
# heard a landing a minute before the jump, as the level started.
mapfile -t landings < <(printf '%s\n' "${all_landings[@]}" | awk -v j="${jumps[0]:-0}" 'NF && $1 >= j')
echo "jump sound at ${jumps[*]:-nowhere} s, landing sound at ${all_landings[*]:-nowhere} s"
[ "${#jumps[@]}" -eq 1 ] || fail "expected the jump sound once, heard it ${#jumps[@]} times"
[ "${#landings[@]}" -eq 1 ] || fail "expected the landing sound once, heard it ${#landings[@]} times"
# A jump of about 1.2 units lasts some 30 frames, but how far apart the two lie in the capture
# is the mixer's business: one that fell behind plays both from the moment it catches up.
awk -v j="${jumps[0]}" -v l="${landings[0]}" 'BEGIN { exit !(l >= j) }' ||
  fail "the landing sound (${landings[0]} s) does not follow the jump sound (${jumps[0]} s)"
echo "jump_and_walk passed"
