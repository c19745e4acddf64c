#!/usr/bin/env bash
# The hero's footsteps as a player hears them: he crosses the wooden floor of his hut, runs out
# over the meadow and up the stone steps towards the plateau. Every step sounds on a frame where
# a heel of his run (or walk) cycle strikes the ground, sounds like what lies under him there
# (wood, grass, stone), and the steps heard in the capture follow each other as the strides of
# the animation do. The walk is recorded as a demo so that every frame's debug lines are kept:
# the hero's animation frame and the count and ground of the steps so far.
source "$(dirname "$0")/lib.bash"

# The valley's music gives way to a quiet one of the same name: the capture is to hold the steps
# alone, each found by its waveform, not the mix of steps and music a player hears.
sox -q -n -r 44100 -c 2 -b 16 "$WORK/quiet.wav" trim 0 4
oggenc -Q -o sounds/valley.ogg "$WORK/quiet.wav"

export MORROWGLEAM_DEBUG_HISTORY=$WORK/walk.history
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
steps, grounds, last, at = 0, {}, 0, []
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
        at.append(f["index"])
    last = n
print("%d steps over %d frames: %s" % (steps, len(frames), ", ".join("%s %d" % g for g in sorted(grounds.items()))))
for ground in ("wood", "grass", "stone"):
    assert grounds.get(ground, 0) >= 3, "hardly a step on %s: %r" % (ground, grounds)
# When each step fell on the clock the animation ran on: the frame times the demo kept.
# A step sounds when the audio starts it, in one of the next frames: on a busy machine, whose
# frames are long, that is later, so each step carries the length of the two frames after it.
times, lengths, clock, inside = [], [], 0, False
for line in open("demos/steps.dem", errors="replace"):
    if line.startswith("chunk frames "):
        inside = True
    elif inside and line[:1].isdigit():
        times.append(clock)
        lengths.append(int(line.split()[0]))
        clock += lengths[-1]
    elif inside:
        break
open("steps.txt", "w").write("".join("%d %d\n" % (times[i], sum(lengths[i + 1:i + 3])) for i in at))
PY

# The capture: every step sound where it was heard.
: >heard.txt
for ground in grass stone wood; do
  for foot in 1 2; do
    python3 "$E2E_DIR/sounds.py" find "$CAPTURE" "sounds/footstep_${ground}_${foot}.wav" |
      awk -v g="$ground" '{print $1, g}' >>heard.txt
  done
done
python3 - <<'PY' || fail "the steps heard do not follow the strides"
played, slack = [], []
for line in open("steps.txt"):
    t, frames = (int(v) for v in line.split())
    played.append(t / 1000.0)
    # The usual few milliseconds until the mixer starts a queued sound, or the frames it waits.
    slack.append(max(0.06, frames / 1000.0 + 0.02))
heard = sorted((float(t), g) for t, g in (line.split() for line in open("heard.txt")))
print("heard %d of %d steps: %s" % (len(heard), len(played), " ".join("%.2f" % t for t, _ in heard[:12])))
assert {g for _, g in heard} == {"grass", "stone", "wood"}, heard
# Each step follows the one before as far as the animation's clock went between their heel
# strikes (a run stride, six frames at 18 a second, is about a third of a second), give or take
# the few milliseconds until the mixer starts a queued sound. Heard steps are matched to the
# played ones in order, each where the one before and the stride put it; a step the capture
# lost (the last one as the game closes, say) is passed over.
times = [t for t, _ in heard]
def match(first):
    pairs, h = [], 0
    anchor = None
    for j in range(first, len(played)):
        want = None if anchor is None else anchor[0] + (played[j] - anchor[1])
        tolerance = 0.06 if anchor is None else max(slack[j], anchor[2])
        while h < len(times) and want is not None and times[h] < want - tolerance:
            h += 1
        if h >= len(times):
            break
        if want is None or abs(times[h] - want) <= tolerance:
            if anchor is not None:
                pairs.append(((times[h] - anchor[0]), played[j] - anchor[1]))
            anchor = (times[h], played[j], slack[j])
            h += 1
    return pairs
pairs = max((match(first) for first in range(3)), key=len)
print("%d of %d steps heard in step" % (len(pairs) + 1, len(played)))
# A step the capture search misses (a quiet one under another) breaks a pair or two.
assert len(pairs) + 1 >= 0.8 * len(played), (len(pairs), len(played))
off = sorted(abs(a - b) for a, b in pairs)
strides = sorted(b for _, b in pairs)
print("stride %.3f s (median of the animation's), heard gaps off by %.3f s at the median, %.3f s at most"
      % (strides[len(strides) // 2], off[len(off) // 2], off[-1]))
# Off by no more than the mixer's start at the median, or than the frames the audio waited.
assert off[len(off) // 2] <= max(0.03, sorted(slack)[len(slack) // 2]), off
PY
echo "footsteps passed"
