#!/usr/bin/env bash
# The settings screens change the running game at once. From a new game the in-game menu
# (Escape) leads to the input screen, where the key-capture column binds F1 to the inventory
# command; after OK the game opens and closes the inventory on F1 and no longer on Tab. Then the
# video screen turns the crosshair off (and on again): the first-person view shows the change
# as soon as the menu has closed.
#
# The menu is driven with the arrow keys and Enter. A key is held for a quarter second: long
# enough for a slow frame to see it, shorter than the menu's repeat of 24 frames.
source "$(dirname "$0")/lib.bash"

tap() {
  hold_key "$1" 0.25
  settle 0.1
}
taps() {
  local key=$1 count=$2
  for _ in $(seq 1 "$count"); do tap "$key"; done
}
# Opens the in-game menu and goes to the settings page (the fifth button of the main page:
# RETURN, SAVE, NEW GAME, LOAD GAME, SETTINGS).
open_settings_page() {
  tap Escape
  drive wait-state 5 10 || fail "Escape did not open the menu"
  settle 0.6 # the menu fades in
  taps Down 4
  tap Return
  settle
}
# Back from the settings page to the main page, and from there to the game.
close_menu() {
  tap Escape
  settle
  tap Escape
  drive wait-state 0 10 || fail "the menu did not close"
}
# The state stays as it is for a while after a key press (a change would show within frames).
state_stays() {
  local want=$1
  for _ in $(seq 1 15); do
    [ "$(drive where | cut -d' ' -f1)" = "$want" ] || return 1
    sleep 0.1
  done
}
# Boxes in the middle and to the left of the game's window, in screenshot pixels.
centre_box() { echo "33x33+$((GEOMETRY_X + GEOMETRY_WIDTH / 2 - 16))+$((GEOMETRY_Y + GEOMETRY_HEIGHT / 2 - 16))"; }
side_box() { echo "33x33+$((GEOMETRY_X + GEOMETRY_WIDTH / 4 - 16))+$((GEOMETRY_Y + GEOMETRY_HEIGHT / 2 - 16))"; }
# Pixels of a box that differ between two screenshots.
changed_pixels() {
  convert "$1" -crop "$3" +repage a_box.png
  convert "$2" -crop "$3" +repage b_box.png
  compare -metric AE -fuzz 8% a_box.png b_box.png null: 2>&1 || true
}
# Toggles the crosshair on the video screen (second button of the settings page, third row).
toggle_crosshair() {
  open_settings_page
  tap Down
  tap Return
  settle
  taps Down 2
  tap Return
  screenshot "$1"
  taps Down 6 # OK
  tap Return
  settle
  close_menu
  settle # a frame of play after the fade
}

open_game
eval "$(window_geometry | sed 's/^/GEOMETRY_/')"
[ -n "${GEOMETRY_WIDTH:-}" ] || fail "no window geometry"
sleep 0.5
new_game anna
sleep 1

# Before: Tab opens the inventory, F1 does nothing.
tap F1
state_stays 0 || fail "F1 changed the game state before it was bound"
tap Tab
drive wait-state 3 10 || fail "Tab did not open the inventory"
tap Tab
drive wait-state 0 10 || fail "Tab did not close the inventory"

# The input screen: the inventory is the thirteenth command row; Enter on it waits for a key
# for both views (the first column), F1 answers; OK is nine rows further down.
open_settings_page
taps Down 2
tap Return
settle
taps Down 12
tap Return
settle
tap F1
settle
screenshot input_screen
taps Down 9
tap Return
settle
close_menu

tap F1
drive wait-state 3 10 || fail "F1 did not open the inventory after the binding"
tap F1
drive wait-state 0 10 || fail "F1 did not close the inventory"
tap Tab
state_stays 0 || fail "Tab still opens the inventory after F1 took its place"

# The video screen. Away from the elder at the door, with nothing that moves in the middle of
# the view, the first-person view shows the crosshair there.
drive walk -17 2.5 0.7 30 || fail "could not walk west of the hut"
for _ in $(seq 1 8); do
  hold_key v 0.12 # longer than the view switch's 250 ms lock would switch back
  drive wait-view first 3 && break
done
drive wait-view first 1 || fail "V did not switch to the first-person view"
settle 0.5
screenshot crosshair_on

toggle_crosshair video_off
screenshot crosshair_off
centre=$(changed_pixels crosshair_on.png crosshair_off.png "$(centre_box)")
side=$(changed_pixels crosshair_on.png crosshair_off.png "$(side_box)")
[ "$centre" -ge 30 ] || fail "the crosshair did not go away at the centre ($centre pixels changed)"
[ "$side" -le 10 ] || fail "the view changed beside the centre too ($side pixels): the comparison means nothing"

toggle_crosshair video_on
screenshot crosshair_again
back=$(changed_pixels crosshair_off.png crosshair_again.png "$(centre_box)")
same=$(changed_pixels crosshair_on.png crosshair_again.png "$(centre_box)")
[ "$back" -ge 30 ] || fail "the crosshair did not come back ($back pixels changed)"
[ "$same" -le 10 ] || fail "the crosshair came back different ($same pixels differ from the first)"

quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
echo "settings_screens passed"
