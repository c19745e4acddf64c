#!/usr/bin/env bash
# The wind on the plateau as a player hears it: the hero crosses the meadow, goes up the ramp
# and stands by the wall while the valley's music plays. The capture holds the wind's own
# waveform beside the music while he stands there, louder than down on the meadow (the wind
# has its place over the plateau), and its level against the music's is printed.
source "$(dirname "$0")/lib.bash"

# Seconds of sound the capture holds so far (16-bit mono at 22050 a second).
capture_seconds() {
  python3 -c "import os,sys; print('%.2f' % (max(0, os.path.getsize(sys.argv[1]) - 80) / 44100.0))" "$CAPTURE"
}

# Every positional sound the game starts shows in its debug lines as the last source's place
# (a tenth of the world's); the wind's is over the plateau at 0, 7, -44. A watcher notes each
# start of the wind with how much sound the capture held by then and where the hero stood,
# so that the search of the capture looks only there.
WIND_SOURCE="Source pos: 0.00 0.70 -4.40"
watch_wind() {
  python3 - "$MORROWGLEAM_DEBUG_LINES" "$CAPTURE" "$WIND_SOURCE" "$WORK/stop_watching" >wind_starts.txt <<'PY' &
import os, sys, time
lines, capture, wind, stop = sys.argv[1:5]
last = None
while not os.path.exists(stop):
    try:
        text = open(lines).read()
    except OSError:
        text = ""
    source = next((l for l in text.splitlines() if l.startswith("Source pos:")), None)
    player = next((l for l in text.splitlines() if l.startswith("Player position")), "")
    if source is not None and source != last:
        if source.strip() == wind:
            heard = max(0, os.path.getsize(capture) - 80) / 44100.0
            print("%.3f %s" % (heard, player.split()[2] if player else "?"), flush=True)
        last = source
    time.sleep(0.005)
PY
  WATCHER_PID=$!
}

open_game effects
new_game listener
started=$(capture_seconds)
watch_wind
drive route -8 2.8 -4 2.8 2 1 14 -1 10 -8 || fail "could not cross the meadow"
crossed=$(capture_seconds)
# Up the ramp at the plateau's east end and west along the wall to stand under the wind, out of
# reach of the gate's watch by the steps (its cinematic would start the fight's music).
drive route 19 -20 19 -34 14 -40 1 -43 || fail "could not reach the wall on the plateau"
state_now=$(game_state)
[ "$state_now" = 0 ] || fail "the game left play on the plateau (state $state_now)"
arrived=$(capture_seconds)
# Long enough for the wind's eight-second loop to come round twice.
drive wait-frames 1250 120 || fail "the game stopped drawing"
left=$(capture_seconds)
touch "$WORK/stop_watching"
wait "$WATCHER_PID" || fail "the wind's watcher failed"
drive where
quit_game
expect_clean_log
echo "on the meadow from ${started}s to ${crossed}s, on the plateau from ${arrived}s to ${left}s of the capture"

python3 - "$E2E_DIR" "$started" "$crossed" "$arrived" "$left" <<'PY' || fail "the wind was not heard over the music on the plateau"
import math, operator, sys
sys.path.insert(0, sys.argv[1])
import sounds
started, crossed, arrived, left = (float(v) for v in sys.argv[2:6])
rate, capture = sounds.read_wave("capture.wav")
wind = sounds.trim_silence(sounds.load_effect("sounds/wind.wav", rate))
# The loop's first second is enough to tell where a play began.
head = wind[:rate]
power = sum(s * s for s in head)
sparse = head[0::8]

def fit(o):
    """(correlation, gain) of the wind's first second at a sample offset of the capture."""
    piece = capture[o : o + len(head)]
    energy = sum(s * s for s in piece)
    product = sum(map(operator.mul, piece, head))
    return (product / math.sqrt(energy * power) if energy > 0 else 0.0), product / power

def search(seconds):
    """The best fit within half a second of where the watcher saw the wind start: (start,
    correlation, gain). Every eighth sample ranks the offsets; the whole second scores the best."""
    centre = int(seconds * rate)
    offsets = range(max(0, centre - rate // 2), min(len(capture) - len(head), centre + rate // 2))
    rough = sorted(((sum(map(operator.mul, capture[o : o + len(head) : 8], sparse)), o) for o in offsets), reverse=True)
    best = max(((fit(o), o) for _, o in rough[:6]), key=lambda f: f[0][0])
    return best[1] / rate, best[0][0], best[0][1]

starts = [line.split() for line in open("wind_starts.txt")]
plateau, meadow = [], []
for heard, z in starts:
    heard = float(heard)
    if heard > left - 1.5:
        # The stay (and the capture soon after it) ends within the second that is searched.
        continue
    at, correlation, gain = search(heard)
    where = "plateau" if arrived - 0.5 <= heard <= left else "meadow" if heard <= crossed else "on the way"
    print("wind started at %.2fs (seen at %.2fs, hero at %s, %s): correlation %.2f, gain %.3f"
          % (at, heard, z, where, correlation, gain))
    (plateau if where == "plateau" else meadow if where == "meadow" else []).append((at, correlation, gain))
assert len(plateau) >= 2, "the wind's loop was not seen coming round while the hero stood on the plateau"
# Beside each play, the music (and whatever else played): the capture over the play with the
# wind taken out; the valley's music plays once and comes round again after a short quiet.
rms = lambda v: math.sqrt(sum(s * s for s in v) / max(1, len(v)))
beside = []
for at, correlation, gain in plateau:
    o = int(round(at * rate))
    piece = capture[o : o + len(wind)]
    rest = [c - gain * e for c, e in zip(piece, wind)]
    wind_rms, music_rms = gain * rms(wind[: len(rest)]), rms(rest)
    ratio = 20 * math.log10(wind_rms / music_rms) if music_rms > 0 else float("inf")
    print("at %.2fs the wind plays at gain %.3f (rms %.4f, correlation %.2f) beside the music's rms %.4f: %+.1f dB"
          % (at, gain, wind_rms, correlation, music_rms, ratio))
    if music_rms > 0.05:
        beside.append((ratio, correlation, gain))
assert beside, "no play of the wind on the plateau had music beside it"
ratios = sorted(b[0] for b in beside)
print("with the music playing the wind stands %+.1f dB against it at the median, %+.1f dB at the least"
      % (ratios[len(ratios) // 2], ratios[0]))
for ratio, correlation, _ in beside:
    assert correlation >= 0.2, "the wind's waveform is lost in the music on the plateau (correlation %.2f)" % correlation
    assert ratio > -14, "the wind is lost under the music (%+.1f dB)" % ratio
gain = max(b[2] for b in beside)
# Down on the meadow, far from the plateau, the same loop played quietly under the music.
assert meadow, "no play of the wind was seen while the hero crossed the meadow"
for _, meadow_correlation, meadow_gain in meadow:
    assert meadow_gain < 0.5 * gain, "the wind is as loud on the meadow (gain %.3f) as on the plateau" % meadow_gain
print("the wind's gain: %.3f on the plateau, at most %.3f on the meadow" % (gain, max(f[2] for f in meadow)))
PY
echo "plateau_wind passed"
