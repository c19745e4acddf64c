#!/usr/bin/env bash
# The guard on the plateau as a player meets him: left alone he walks the wall between his two
# posts, round after round; when the hero comes up to him he stops and turns to face him. His
# place is read from the debug lines the game writes each frame; time is counted in drawn
# frames (a minute is 3750 of them), never in seconds.
source "$(dirname "$0")/lib.bash"

# The posts of his beat (testlevel.xml).
WEST=-17.5
EAST=-7.5

# Follows the guard for the given number of drawn frames and prints what it saw:
# "frames lowest_x highest_x turns still_frames facing" where turns counts the changes between
# walking east and west, and, for the last frames, still_frames is how many of them found him
# within 0.05 of where he stood and facing the smallest cosine between his facing and the
# direction to the hero.
follow_guard() {
  python3 - "$MORROWGLEAM_DEBUG_LINES" "$1" <<'PYEOF'
import math, os, re, sys, time
path, wanted = sys.argv[1], int(sys.argv[2])
NUMBER = r"(-?[0-9.]+)"
VECTOR = r"\(" + NUMBER + "," + NUMBER + "," + NUMBER + r"\)"
GUARD = re.compile(r"^Object guard position " + VECTOR + " direction " + VECTOR + r" action (\S+)")
PLAYER = re.compile(r"^Player position " + VECTOR)
seen, last, frames = None, None, 0
lowest, highest, turns, action = 1e9, -1e9, 0, None
first, still, facing = None, 0, 1.0
deadline = time.monotonic() + wanted / 62.5 * 6 + 60
while frames < wanted:
    if time.monotonic() > deadline:
        sys.exit("the game drew only %d of %d frames" % (frames, wanted))
    try:
        st = os.stat(path)
        stamp = (st.st_ino, st.st_mtime_ns, st.st_size)
    except OSError:
        stamp = None
    if stamp is None or stamp == seen:
        time.sleep(0.002)
        continue
    seen = stamp
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except OSError:
        continue
    guard = player = None
    for line in lines:
        if m := GUARD.match(line):
            guard = [float(v) for v in m.groups()[:6]] + [m.group(7)]
        elif m := PLAYER.match(line):
            player = [float(v) for v in m.groups()]
    if guard is None:
        continue
    frames += 1
    x = guard[0]
    lowest, highest = min(lowest, x), max(highest, x)
    if action is not None and guard[6] != action:
        turns += 1
    action = guard[6]
    if first is None:
        first = guard[:3]
    if math.dist(first, guard[:3]) < 0.05:
        still += 1
    if player is not None:
        dx, dz = player[0] - guard[0], player[2] - guard[2]
        length = math.hypot(dx, dz)
        if length > 0:
            facing = min(facing, (guard[3] * dx + guard[5] * dz) / length)
print(frames, "%.2f" % lowest, "%.2f" % highest, turns, still, "%.3f" % facing, action)
PYEOF
}

open_game
sleep 0.5
new_game anna
sleep 1

# A minute of frames with the hero far away from him: he walks from the hut to the foot of the
# plateau's steps meanwhile, never nearer to the guard than 14 units.
follow_guard 3750 >alone.txt 2>alone.err &
follower=$!
drive route -3 -6 0.3 -24 0.3 -33 || fail "could not reach the steps"
wait "$follower" || fail "could not follow the guard: $(cat alone.err)"
read -r frames lowest highest turns _ _ _ <alone.txt
echo "alone: $frames frames, x from $lowest to $highest, $turns turns"
awk -v lo="$lowest" -v hi="$highest" -v w="$WEST" -v e="$EAST" 'BEGIN { exit !((hi - lo) > 0.8 * (e - w)) }' ||
  fail "the guard covered only $lowest to $highest of his beat from $WEST to $EAST"
awk -v lo="$lowest" -v w="$WEST" 'BEGIN { exit !(lo < w + 1) }' || fail "the guard never came near his west post ($lowest)"
awk -v hi="$highest" -v e="$EAST" 'BEGIN { exit !(hi > e - 1) }' || fail "the guard never came near his east post ($highest)"
[ "$turns" -ge 4 ] && [ "$turns" -le 40 ] || fail "the guard turned $turns times in a minute"

# Up the steps (the plateau's camera flight plays on the way) and along the wall to him.
drive walk 0.3 -37.5 1 30 || true
drive wait-state 0 60 || fail "the plateau's cinematic did not give the game back"
drive route 0.3 -42 -12.5 -42 1 || fail "could not walk up to the guard"
drive wait-frames 60 30 || fail "the game stopped drawing"
# The camera turns to him for the picture.
guard_x=$(sed -n 's/^Object guard position (\([-0-9.]*\),.*/\1/p' "$MORROWGLEAM_DEBUG_LINES" | head -n 1)
[ -n "$guard_x" ] || fail "the debug lines do not show the guard"
drive face "$guard_x" -45 || true
screenshot guard_near

# Near him: he stands still, facing the hero.
read -r frames _ _ _ still facing action <<<"$(follow_guard 200)" || fail "could not follow the guard"
echo "near: $frames frames, still in $still of them, facing cosine at least $facing, $action"
[ "$action" = watch ] || fail "the guard goes on with $action while the hero stands beside him"
[ "$still" -ge 195 ] || fail "the guard moved in $((frames - still)) of $frames frames"
awk -v f="$facing" 'BEGIN { exit !(f > 0.95) }' || fail "the guard does not face the hero (cosine $facing)"

quit_game
echo "guard_beat passed"
