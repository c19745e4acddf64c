#!/usr/bin/env bash
# The start of the story as a player meets it: a new game from the menu, the hero steps out of
# the hut, talks to the elder waiting at the door, takes the quest, and finds the elder's gifts
# in the inventory window.
source "$(dirname "$0")/lib.bash"

# Mean brightness (0-255) of a part of a screenshot: width x height + left + top.
brightness() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:round(255*mean)]' info:
}
use() {
  hold_key e
  sleep 0.8
}

start_game
wait_for_window
focus_window
sleep 0.5
hold_key space # ends the intro
sleep 1.3
hold_key Return # NEWGAME
type_text anna
hold_key Return
hold_key Return # "[ Create New ]"
type_text mine
hold_key Return
sleep 3
grep -qF "anna" players.cfl || fail "no saved game for the hero"
grep -qF "testlevel.xml" players.cfl || fail "the saved game does not name the first level"
screenshot hut

hold_key w 0.3
sleep 0.3
screenshot before
use
screenshot talking
box=600x150+100+420
[ "$(brightness talking.png $box)" -lt $(($(brightness before.png $box) - 10)) ] || fail "no dialogue box over the level"

# Two pages, then the answers: the first one takes the quest.
use
use
use
for _ in 1 2 3; do use; done
screenshot after
[ "$(brightness after.png $box)" -gt $(($(brightness talking.png $box) + 5)) ] || fail "the dialogue did not end"

hold_key Tab
sleep 1.2
screenshot inventory
side=200x400+750+100
[ "$(brightness inventory.png $side)" != "$(brightness after.png $side)" ] || fail "Tab showed no inventory window"

quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
echo "story_start passed"
