#!/usr/bin/env bash
# Two ways the menu must keep a player going. A damaged menu picture gives a plain menu of text
# buttons on a dark panel, with a log row, and the game still takes input and quits from it. A
# saved game that has vanished from disk between showing the Load list and choosing it leaves
# the menu open with a message on screen, and the menu still works.
source "$(dirname "$0")/lib.bash"

# The window's panel: 675 x 520 centred in the 800 x 600 window at the screen's top-left.
panel=675x520+62+40

# ---- A damaged menu picture ----
cp img/menu.tga menu.tga.kept
head -c 300 menu.tga.kept >img/menu.tga
open_game
skip_intro
wait_for_log "The menu is shown plain"
sleep 1
screenshot plain
# A dark panel: the picture menu's panel is white.
[ "$(brightness plain.png $panel)" -lt 80 ] || fail "no dark plain panel ($(brightness plain.png $panel))"
# Text buttons: light letters on the dark panel, in the button column.
buttons=$(convert plain.png -crop 300x200+250+280 +repage -fx 'r>0.75 && g>0.6 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
[ "$buttons" -gt 120 ] || fail "no text buttons on the plain menu ($buttons light pixels)"
# It takes input: up from the first button goes round to Quit, and Enter ends the game cleanly.
hold_key Up 0.3
sleep 0.3
hold_key Return 0.3
wait_for_exit 20
expect_clean_log
cp menu.tga.kept img/menu.tga
cp plain.png plain_menu.png
rm -f morrowgleam.html

# ---- A saved game that vanished ----
open_game
new_game ivo
eventually 30 grep -qF ivo players.cfl || fail "no saved game for the hero"
quit_game
rm -f morrowgleam.html "$MORROWGLEAM_DEBUG_LINES"
open_game
skip_intro
hold_key Down 0.15 # LOADGAME
sleep 0.3
hold_key Return 0.3
sleep 0.5
screenshot list
rm -f players.cfl
hold_key Return 0.3 # the only hero
sleep 1.5
screenshot vanished
# The menu's own loop reports state 5; a game started from nothing would be playing.
drive wait-state 5 10 || fail "the game left the menu after loading a vanished save: $(drive show)"
drive show | grep -qF "'state': 5" || fail "the game left the menu after loading a vanished save: $(drive show)"
error_rows | grep -qF "ivo" || fail "no log row for the failed load"
# The message strip: dark letters on a light strip over the panel's header.
letters=$(menu_message_letters vanished.png)
[ "$letters" -gt 150 ] || fail "no message on screen after the failed load ($letters dark red pixels)"
# Still usable: up from the first button to Quit, and Enter ends the game.
hold_key Up 0.3
sleep 0.3
hold_key Return 0.3
wait_for_exit 20
expect_clean_log
echo "menu_plain_and_vanished_save passed"
