#!/usr/bin/env bash
# A thrown grenade bursts in fire. From a new game the hero picks up the grenades that lie
# beside the hut door, takes one in hand in the inventory window, walks out onto the meadow and
# throws it with a charged throw; the explosion's fire fills much of the view with bright
# orange, which the view before the throw does not show anywhere.
source "$(dirname "$0")/lib.bash"

tap() {
  hold_key "$1" 0.25
  sleep 0.1
}
# Blocks of 4 x 4 pixels of a screenshot's game window in the bright orange of the fire (the
# grass, the paths, the sand and the clothes of the people are all far from it).
fire_pixels() {
  convert "$1" -crop "${GEOMETRY_WIDTH}x${GEOMETRY_HEIGHT}+${GEOMETRY_X}+${GEOMETRY_Y}" +repage -scale 25% \
    -fx 'r>0.55 && r-b>0.4 && r-g>0.12 && g>0.2 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
# The inventory window's first cell, and the brightness of that part of a screenshot.
cell_box() { echo "70x70+$((GEOMETRY_X + GEOMETRY_WIDTH - 450 + 28))+$((GEOMETRY_Y + 26))"; }
cell_brightness() {
  convert "$1" -crop "$(cell_box)" +repage -colorspace Gray -format '%[fx:round(1000*mean)]' info:
}
# Opens the inventory and waits until its window has slid in (the cell stops changing).
open_inventory() {
  tap Tab
  drive wait-state 3 10 || fail "Tab did not open the inventory"
  local last=-1 now
  for _ in $(seq 1 40); do
    sleep 0.25
    screenshot "$1"
    now=$(cell_brightness "$1.png")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  fail "the inventory window never came to rest"
}
close_inventory() {
  tap Tab
  drive wait-state 0 10 || fail "Tab did not close the inventory"
}
is_burst() {
  local n
  n=$(fire_pixels "$1")
  echo "$n" >>fire_counts.txt
  [ "$n" -gt 1200 ] && [ "$n" -gt $((10 * BEFORE_FIRE + 60)) ]
}

open_game
eval "$(window_geometry | sed 's/^/GEOMETRY_/')"
[ -n "${GEOMETRY_WIDTH:-}" ] || fail "no window geometry"
sleep 0.5
new_game anna
sleep 1

open_inventory inventory_empty
close_inventory

drive push -7.2 1.6 20 || fail "could not walk up to the grenades"
tap e
open_inventory inventory_grenades
[ "$(cell_brightness inventory_grenades.png)" != "$(cell_brightness inventory_empty.png)" ] ||
  fail "no grenade in the inventory after using the bundle"
# A click on the cell takes its item in hand.
mouse_move $((GEOMETRY_WIDTH - 450 + 60)) 60
click 1
sleep 0.3
close_inventory

# Out on the meadow, the camera behind the hero: the throw goes where he walked.
drive walk 2 0 0.7 20 || fail "could not walk out onto the meadow"
sleep 1
screenshot before
BEFORE_FIRE=$(fire_pixels before.png)
xdotool mousedown 1
sleep 0.6 # charges the throw
xdotool mouseup 1

# The game runs a tenth of a second between screenshots and stands still while one is taken
# and looked at, so the burst (over 80 frames) is caught whatever a screenshot costs.
caught=0
for _ in $(seq 1 100); do
  kill -STOP "$GAME_PID" || fail "game ended after the throw"
  sleep 0.05
  screenshot burst
  if is_burst burst.png; then
    caught=1
    kill -CONT "$GAME_PID"
    break
  fi
  kill -CONT "$GAME_PID"
  sleep 0.1
done
[ "$caught" = 1 ] || fail "no fire burst after the throw (fire pixels: $(tr '\n' ' ' <fire_counts.txt))"

quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
echo "grenade_burst passed"
