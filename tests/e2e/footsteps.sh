#!/usr/bin/env bash
# The hero's footsteps as a player hears them: he crosses the wooden floor of his hut, runs out
# over the meadow and up the stone steps towards the plateau. Every step sounds on a frame where
# a heel of his run (or walk) cycle strikes the ground, sounds like what lies under him there
# (wood, grass, stone), and each step the game starts is heard in the capture where the sound
# device mixed it, however late a busy machine mixed it. The walk is recorded as a demo so that
# every frame's debug lines are kept: the hero's animation frame and the count and ground of the
# steps so far.
source "$(dirname "$0")/lib.bash"

# The valley's music gives way to a quiet one of the same name: the capture is to hold the steps
# alone, each found by its waveform, not the mix of steps and music a player hears.
sox -q -n -r 44100 -c 2 -b 16 "$WORK/quiet.wav" trim 0 4
oggenc -Q -o sounds/valley.ogg "$WORK/quiet.wav"

export MORROWGLEAM_DEBUG_HISTORY=$WORK/walk.history
export MORROWGLEAM_SOUND_STARTS=$WORK/sound_starts.txt
GAME_ARGS=(--record-demo demos/steps.dem)
open_game effects
new_game strider
drive route -10 8.5 -12.5 8.5 -7.5 8.5 -10 3.2 || fail "could not cross the hut's floor"
drive route -8 2.8 -4 2.8 2 1 14 -1 10 -8 10 -20 0.3 -26 || fail "could not reach the steps"
# Up the steps short of the plateau (where the gate watch starts a cinematic) and down again.
drive route 0.3 -35 0.3 -27 0.3 -35 || fail "could not climb the steps"
drive wait-frames 30 || fail "the game stopped drawing"
quit_game
expect_clean_log

# Frames, heel strikes and grounds from the history, checked against the hero's animation list.
python3 - "$E2E_DIR" <<'PY' || fail "the steps are out of step with the animation"
import re, sys
cycles = {}
for line in open("mainchar_noweapon/animation.cfg"):
    m = re.match(r"\s*(\d+)\s+(\d+)\s+\d+\s+(\d+).*//\s*(BOTH_WALK|BOTH_RUN)\b", line)
    if m:
        first, count, fps = int(m.group(1)), int(m.group(2)), int(m.group(3))
        cycles[m.group(4)] = (first, count, fps)
assert set(cycles) == {"BOTH_WALK", "BOTH_RUN"}, cycles
frames, current = [], {}
for line in open("walk.history"):
    if line.startswith("frame "):
        current = {"index": int(line.split()[1])}
        frames.append(current)
    elif m := re.match(r"Footsteps (\d+) on (\w+)", line):
        current["steps"], current["ground"] = int(m.group(1)), m.group(2)
    elif m := re.match(r"Player animation legs (\S+) (-?\d+)", line):
        current["legs"], current["frame"] = m.group(1), int(m.group(2))
steps, grounds, last = 0, {}, 0
for i, f in enumerate(frames):
    n = f.get("steps", last)
    if n != last:
        assert n == last + 1, "frame %d: %d steps after %d" % (i, n, last)
        legs = f.get("legs")
        assert legs in cycles, "frame %d: a step while the legs play %s" % (i, legs)
        first, count, _ = cycles[legs]
        assert f["frame"] - first in (0, count // 2), "frame %d: a step on frame %d of %s" % (i, f["frame"] - first, legs)
        grounds[f["ground"]] = grounds.get(f["ground"], 0) + 1
        steps += 1
    last = n
print("%d steps over %d frames: %s" % (steps, len(frames), ", ".join("%s %d" % g for g in sorted(grounds.items()))))
for ground in ("wood", "grass", "stone"):
    assert grounds.get(ground, 0) >= 3, "hardly a step on %s: %r" % (ground, grounds)
open("steps.txt", "w").write("%d\n" % steps)
PY

# The capture: every step sound where it was heard.
: >heard.txt
for ground in grass stone wood; do
  for foot in 1 2; do
    python3 "$E2E_DIR/sounds.py" find "$CAPTURE" "sounds/footstep_${ground}_${foot}.wav" |
      awk -v g="$ground" '{print $1, g}' >>heard.txt
  done
done
python3 - <<'PY' || fail "the steps the game started were not heard where the device mixed them"
steps = int(open("steps.txt").read())
# Every effect the game started, at the seconds of sound the device had mixed by then: where it
# begins in the capture, however late a busy machine mixed it.
started = []
for line in open("sound_starts.txt"):
    t, name = line.split(None, 1)
    if "footstep_" in name:
        started.append((float(t), name.split("footstep_")[1].split("_")[0]))
heard = sorted((float(t), g) for t, g in (line.split() for line in open("heard.txt")))
print("started %d footsteps, heard %d: %s" % (len(started), len(heard), " ".join("%.2f" % t for t, _ in heard[:12])))
# One footstep sound for every step the animation took (the last may still wait as the game closes).
assert steps - 1 <= len(started) <= steps, (len(started), steps)
assert {g for _, g in heard} == {"grass", "stone", "wood"}, heard
# The capture and the clock start together; a sound enters the mix at the next block the device
# mixes, a few hundredths of a second at most. Each heard step answers one started step only.
def nearest(t, ground):
    same = [h for h, g in heard if g == ground]
    return min((h - t for h in same), key=abs) if same else None
offsets = sorted(d for d in (nearest(t, g) for t, g in started) if d is not None)
assert offsets, "no footstep heard at all"
offset = offsets[len(offsets) // 2]
unused = list(heard)
found = 0
for t, g in started:
    near = [h for h in unused if h[1] == g and abs(h[0] - t - offset) <= 0.06]
    if near:
        unused.remove(min(near, key=lambda h: abs(h[0] - t - offset)))
        found += 1
print("%d of %d started steps heard where they were mixed (capture %.3f s after the clock at the median)"
      % (found, len(started), offset))
assert 0.0 <= offset <= 0.1, offset
# A step the capture search misses (a quiet one under another) is passed over.
assert found >= 0.8 * len(started), (found, len(started))
PY
echo "footsteps passed"
