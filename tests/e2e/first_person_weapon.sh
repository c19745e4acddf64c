#!/usr/bin/env bash
# The weapon in hand as the first-person view shows it: the hero takes the elder's pistol,
# looks through his own eyes, and the pistol stands in the lower right of the picture; put
# away (the herbs in hand instead) only that corner changes; fired, it flashes at the muzzle.
source "$(dirname "$0")/lib.bash"

open_game
eval "$(window_geometry)"
sleep 0.5
new_game vera

drive push -10 0.4 || fail "could not reach the elder"
hold_key e 0.3
drive wait-state 4 10 || fail "the elder did not speak"
end_dialogue elder
# Away from the elder along the hut's north wall, so that only open meadow lies ahead.
drive route -8 2.8 -4 2.8 || fail "could not leave the hut"

# A press that outlasts the switch's lock on a slow frame switches twice; another press mends it.
for _ in $(seq 1 8); do
  hold_key v 0.2
  drive wait-view first 3 && break
done
drive wait-view first 1 || fail "V did not switch to the first-person view"
drive wait-frames 30 || fail "the game stopped drawing"
screenshot pistol
hold_key r 0.2
drive wait-frames 30 || fail "the game stopped drawing"
screenshot herbs
hold_key r 0.2
drive wait-frames 30 || fail "the game stopped drawing"

W=$WIDTH H=$HEIGHT
HALF_W=$((W / 2)) HALF_H=$((H / 2))
# Quarters of the window (it sits at X,Y on the screen): where the pistol is and where it is not.
lower_right="${HALF_W}x${HALF_H}+$((X + HALF_W))+$((Y + HALF_H))"
lower_left="${HALF_W}x${HALF_H}+$X+$((Y + HALF_H))"
right=$(region_difference pistol.png herbs.png "$lower_right")
left=$(region_difference pistol.png herbs.png "$lower_left")
echo "pistol against herbs in hand: lower right $right, lower left $left"
[ "$right" -ge 3 ] || fail "no weapon in the lower right of the first-person view ($right)"
[ "$left" -le 1 ] || fail "the view changed away from the weapon ($left)"

# Fired: a bright flash near the muzzle, caught in one of the screenshots taken one after the
# other while the action runs (the shot leaves a few frames after the button goes down and
# flashes for two frames at the least).
# The flash is counted in pixels of its own yellow white, which neither the moonlit pistol nor
# the night around it has; the quarter's mean brightness moves by only two or three with it.
flash_pixels() {
  convert "$1" -crop "$2" +repage -fx 'r>0.85 && g>0.75 && b>0.45 ? 1 : 0' -format '%[fx:round(w*h*mean)]' info:
}
rest=$(flash_pixels pistol.png "$lower_right")
for try in 1 2 3 4 5 6; do
  xdotool mousedown 1
  sleep "0.0$try"
  for shot in 1 2 3 4 5 6; do
    screenshot fired
    bright=$(flash_pixels fired.png "$lower_right")
    echo "shot $try, screenshot $shot: $bright flash-coloured pixels in the lower right, at rest $rest"
    [ "$bright" -gt $((rest + 150)) ] && { flashed=1; break; }
  done
  xdotool mouseup 1
  [ -n "${flashed:-}" ] && break
  drive wait-frames 40 || fail "the game stopped drawing"
done
[ -n "${flashed:-}" ] || fail "no muzzle flash when the pistol fired"
quit_game
