#!/usr/bin/env bash
# The whole story as a player plays it, with real keys and mouse: the menu, a new game, the
# elder's quest, the key from the chest beyond the bridge, the gate and its cinematic, the cave
# to the ruins, the fight with the creature and the thief, the Moonstone, and the arch home to
# the end picture, after which the game quits by itself. Screenshots are checked at each stage,
# and afterwards the log, the saved game and the captured sound.
source "$(dirname "$0")/lib.bash"

state_is() { [ "$(drive show | sed -n "s/.*'state': \(-\?[0-9]*\).*/\1/p")" = "$1" ]; }
level_is() { drive show | grep -qF "'level': '$1'"; }

talk_through() { end_dialogue "$1"; }

# Fires the thing in hand: button 1 held for a few frames.
fire() {
  xdotool mousedown 1
  sleep 0.12
  xdotool mouseup 1
  sleep "${1:-0.4}"
}

# 800 x 600 window at the top-left of the 1024 x 768 screen.
whole=800x600+0+0
top_bar=800x40+0+0
middle=800x200+0+200

open_game effects
sleep 0.5

# The intro gives way to the main menu at a key.
skip_intro
sleep 0.5
screenshot menu
[ "$(brightness menu.png $whole)" -gt 15 ] || fail "the menu is dark"
new_game_from_menu anna
eventually 20 level_is testlevel.xml || fail "the first level is not the valley"
sleep 1
screenshot hut
[ "$(region_difference menu.png hut.png $whole)" -gt 10 ] || fail "the valley looks like the menu"

# The elder waits at the door with the quest.
drive push -10 0.4 8 || fail "could not reach the elder"
screenshot before_talk
hold_key e 0.2
eventually 10 state_is 4 || fail "the elder did not start talking"
sleep 1 # the box opens over a few frames
screenshot dialogue
[ "$(region_difference before_talk.png dialogue.png 600x150+100+420)" -gt 8 ] || fail "no dialogue box on screen"
talk_through elder

hold_key Tab 0.3
eventually 10 state_is 3 || fail "Tab did not open the inventory"
sleep 1
screenshot inventory
[ "$(region_difference dialogue.png inventory.png 200x400+580+100)" -gt 8 ] || fail "no inventory window"
hold_key Tab 0.3
eventually 10 state_is 0 || fail "Tab did not close the inventory"

# East over the bridge to the chest, which holds the gate's key.
drive route -12.5 1.8 -12.5 -2 -5 -5 10 -8 22 -14 36 -14 || fail "lost on the way to the chest"
drive push 38 -14 8 || fail "could not reach the chest"
hold_key e 0.2
sleep 1

# Back west and up the steps: on the plateau the camera flies over the wall.
drive route 24 -14 10 -20 0.3 -26 0.3 -33 || fail "lost on the way to the steps"
drive walk 0.3 -41 1 20 || true
eventually 10 state_is 6 || fail "no cinematic on the plateau"
sleep 1.5
screenshot cinematic
[ "$(brightness cinematic.png $top_bar)" -lt 6 ] || fail "no letterbox over the cinematic"
[ "$(brightness cinematic.png $middle)" -gt 15 ] || fail "the cinematic shows nothing"
eventually 90 state_is 0 || fail "the cinematic never ended"

# The key opens the gate; the cave beyond leads to the ruins.
drive push 0.3 -50 10 || fail "could not reach the gate"
hold_key e 0.2
sleep 1
drive walk 0.3 -52 0.8 15 || fail "the gate did not open"
drive walk 2.6 -57 0.5 15 || true
eventually 90 level_is ruins.xml || fail "the cave did not lead to the ruins"
grep -qF "ruins.xml" players.cfl || fail "the saved game does not name the ruins"

# The ruins open with their own cinematic.
eventually 90 state_is 6 || fail "no cinematic in the ruins"
eventually 90 state_is 0 || fail "the ruins' cinematic never ended"
sleep 1
screenshot ruins
[ "$(region_difference hut.png ruins.png $whole)" -gt 10 ] || fail "the ruins look like the valley"

# Into the hall: the creature charges down the middle and is shot as it comes.
drive route 0.3 20 0.3 7 || fail "lost in the ruins"
drive walk 0.3 3.5 0.5 10 || fail "did not reach the hall door"
drive aim 0 -12 || fail "could not aim at the creature"
xdotool keydown w
sleep 0.3
xdotool keyup w
drive aim 0 -12 || true
for _ in $(seq 1 8); do fire 0.5; done

# The thief on the dais: shot from the middle of the hall until he falls, then searched.
found=0
for round in 1 2 3 4; do
  drive walk 0.3 -9 1 20 || talk_through thief
  state_is 0 || talk_through thief
  drive aim 0.5 -25.5 || continue
  for _ in $(seq 1 4); do fire 0.5; done
  state_is 0 || talk_through thief
  drive push 0.5 -25.5 15 || true
  state_is 0 || talk_through thief
  hold_key e 0.2
  if eventually 3 state_is 4; then
    screenshot found
    talk_through moonstone
    found=1
    break
  fi
  echo "round $round: the thief still stands" >&2
done
[ "$found" = 1 ] || fail "never took the Moonstone from the thief"

# The arch behind the dais: the end picture, then the game quits by itself.
# The end picture is the 481 x 69 area at texture pixel (48, 95) of the menu picture, counted
# from its bottom, shown in the middle of a black frame.
convert img/menu.tga -crop 481x69+48+860 +repage end_expected.png
end_shown() {
  screenshot end
  convert end.png -crop 481x69+160+266 +repage end_seen.png
  [ "$(region_difference end_seen.png end_expected.png 481x69+0+0)" -lt 12 ] && [ "$(brightness end.png 800x100+0+0)" -lt 5 ]
}
# The game stops drawing frames while the end picture shows, so the walk goes on beside.
drive walk 3 -31 0.5 15 2>/dev/null &
eventually 60 end_shown || fail "no end picture"
wait_for_exit 20

grep -qF "anna" players.cfl || fail "the saved game lost the hero"
bad=$(unexpected_error_rows)
[ -z "$bad" ] || fail "error rows in the log: $bad"
expect_clean_log

# The capture holds sound all the way: music under the walk (at least half of the run's
# seconds are loud) and the effects of the story: the gate's lock and the shots of the fight.
heard() { python3 "$E2E_DIR/sounds.py" find "$CAPTURE" "$1" | wc -l; }
[ "$(heard sounds/unlock.wav)" -ge 1 ] || fail "the gate's lock was not heard"
# Of the dozen shots some are lost under the fight's other sounds when the mix runs full.
[ "$(heard sounds/pistol.wav)" -ge 2 ] || fail "the fight's shots were not heard"
sox "$CAPTURE" -t raw -r 8000 -c 1 -b 16 -e signed-integer capture.raw || fail "the capture cannot be read"
python3 - capture.raw <<'EOF' || fail "the captured sound is silent or short"
import array, math, sys
data = array.array("h")
with open(sys.argv[1], "rb") as f:
    data.frombytes(f.read())
rate = 8000
seconds = len(data) // rate
loud = 0
for second in range(seconds):
    chunk = data[second * rate:(second + 1) * rate]
    loud += math.sqrt(sum(x * x for x in chunk) / rate) > 200
print("capture: %d s, %d loud seconds" % (seconds, loud))
sys.exit(0 if seconds > 60 and loud > seconds // 2 else 1)
EOF
