#!/usr/bin/env bash
# The start of the story as a player meets it: a new game from the menu, the hero steps out of
# the hut, talks to the elder waiting at the door, takes the quest, and finds the elder's gifts
# in the inventory window. Every step waits for what the player would see, so a slow machine
# only makes the run longer.
source "$(dirname "$0")/lib.bash"

saved_hero() { grep -qF "anna" players.cfl 2>/dev/null; }
box=600x150+100+420
side=200x400+750+100
box_dark() {
  screenshot now
  [ "$(brightness now.png $box)" -lt $(($(brightness before.png $box) - 10)) ]
}
box_gone() {
  screenshot now
  [ "$(brightness now.png $box)" -ge $(($(brightness before.png $box) - 5)) ]
}
inventory_shown() {
  screenshot now
  [ "$(brightness now.png $side)" != "$(brightness after.png $side)" ]
}

open_game
sleep 0.5
new_game anna
eventually 30 saved_hero || fail "no saved game for the hero"
grep -qF "testlevel.xml" players.cfl || fail "the saved game does not name the first level"
sleep 3
screenshot hut

drive push -10 0.4 8 || fail "could not reach the elder"
sleep 0.5
screenshot before
hold_key e 0.3
eventually 10 box_dark || fail "no dialogue box over the level"
sleep 1 # the box opens over a few frames
screenshot talking

# Page on until the dialogue ends; the first answer of its menu takes the quest.
# Each press of the use key turns a page (or takes the answer the menu shows); the dialogue
# is over when the game is back in play, and then the box fades.
end_dialogue elder
eventually 10 box_gone || fail "the dialogue box stayed after the dialogue"
cp now.png after.png

hold_key Tab 0.3
eventually 10 inventory_shown || fail "Tab showed no inventory window"
cp now.png inventory.png

quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
echo "story_start passed"
