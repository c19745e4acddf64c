#!/usr/bin/env bash
# The hero's shot as the third-person view shows it: with the elder's pistol in hand he stands
# on the meadow, the camera swung round to his side, and fires. His torso plays the whole of
# the shot, every frame of it in order, while his legs stand; then it breathes with the idle
# again, with no other pose in between. A screenshot taken in the middle of the shot shows the
# arm raised, which the one taken before it does not. Recorded as a demo, so that every frame's
# debug lines (the hero's animations and their frames among them) are kept.
source "$(dirname "$0")/lib.bash"

torso_mid_shot() { grep -qE '^Player animation legs \S+ -?[0-9]+ torso TORSO_ATTACK (7[0-4])$' debuglines.txt; }

export MORROWGLEAM_DEBUG_HISTORY=$WORK/attack.history
GAME_ARGS=(--record-demo demos/attack.dem)
open_game
eval "$(window_geometry)"
new_game vera
drive push -10 0.4 || fail "could not reach the elder"
hold_key e 0.3
drive wait-state 4 10 || fail "the elder did not speak"
for _ in $(seq 1 20); do
  hold_key e 0.3
  drive wait-state 0 1 2>/dev/null && break
done
drive wait-state 0 5 || fail "the dialogue did not end"
drive route -8 2.8 -4 2.8 2 1 || fail "could not leave the hut"
drive face 6 0 || fail "could not face the meadow"
# The camera swings round him (in third person the mouse turns the view, not the hero).
for _ in 1 2 3 4 5 6; do
  xdotool mousemove_relative -- 40 0
  drive wait-frames 3 || fail "the game stopped drawing"
done
drive wait-frames 40 || fail "the game stopped drawing"
screenshot rest
xdotool mousedown 1
capture_stepped shot torso_mid_shot 200 || { xdotool mouseup 1; fail "no frame in the middle of the shot"; }
xdotool mouseup 1
drive wait-frames 60 || fail "the game stopped drawing"
quit_game

python3 - <<'PY' || fail "the shot did not play through"
import re
first = count = None
for line in open("mainchar_noweapon/animation.cfg"):
    m = re.match(r"\s*(\d+)\s+(\d+)\s+\d+\s+\d+.*//\s*TORSO_ATTACK\b", line)
    if m:
        first, count = int(m.group(1)), int(m.group(2))
assert first is not None
shown = []
for line in open("attack.history"):
    if m := re.match(r"Player animation legs (\S+) (-?\d+) torso (\S+) (-?\d+)", line):
        shown.append((m.group(1), int(m.group(2)), m.group(3), int(m.group(4))))
runs, run = [], None
for i, (legs, _, torso, frame) in enumerate(shown):
    if torso == "TORSO_ATTACK":
        if run is None:
            run = {"start": i, "frames": [], "legs": set(), "before": shown[i - 1][2]}
            runs.append(run)
        run["frames"].append(frame)
        run["legs"].add(legs)
    elif run is not None:
        run["after"] = torso
        run = None
assert runs, "the torso never played the shot"
for r in runs:
    distinct = [f for k, f in enumerate(r["frames"]) if k == 0 or r["frames"][k - 1] != f]
    print("shot over %d game frames: torso frames %s, legs %s, before %s, after %s"
          % (len(r["frames"]), " ".join(str(f - first) for f in distinct), sorted(r["legs"]), r["before"], r.get("after")))
    # Every frame of the shot in order, and none after its last.
    assert distinct == list(range(first, first + count)), distinct
    assert r["legs"] == {"BOTH_IDLE"}, r["legs"]
    assert r["before"] == "BOTH_IDLE" and r.get("after") == "BOTH_IDLE", r
PY

W=$WIDTH H=$HEIGHT
centre="$((W / 2))x$((H / 2))+$((X + W / 4))+$((Y + H / 4))"
changed=$(region_difference rest.png shot.png "$centre")
echo "the middle of the picture changed by $changed with the shot"
[ "$changed" -ge 1 ] || fail "the shot does not show ($changed)"
cp rest.png shot.png "${E2E_SHOTS:-$WORK}/" 2>/dev/null || true
echo "third_person_attack passed"
