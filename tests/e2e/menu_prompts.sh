#!/usr/bin/env bash
# The menu as a player meets it on a new game: the hero's name goes into a box with a cursor, an
# empty name is refused with a message, the settings choice offers the shipped settings first,
# and Escape leaves a settings screen.
source "$(dirname "$0")/lib.bash"

# Panel coordinates (x right, y up from the panel's bottom-left) to screen pixels of the
# 800 x 600 window at the screen's top-left; the panel is centred in the window.
px() { echo $((400 - 337 + $1)); }
py() { echo $((600 - (300 - 260 + $1))); }
# The name box spans panel x 46 to beyond 200, y 174 to 196.
name_box="150x18+$(px 48)+$(py 194)"
dark_in() { convert "$1" -crop "$2" +repage -fx 'r<0.6 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:; }

open_game
skip_intro
# Settings, then the audio screen; Escape goes back to the settings page.
for _ in 1 2; do hold_key Down 0.15; sleep 0.2; done # NEWGAME LOADGAME SETTINGS
hold_key Return 0.3
sleep 0.5
screenshot settings_page
hold_key Return 0.3 # AUDIO
sleep 0.5
screenshot audio_screen
hold_key Escape 0.3
sleep 0.5
screenshot back_on_settings
[ "$(region_difference back_on_settings.png settings_page.png 675x270+62+270)" -lt 3 ] ||
  fail "Escape did not bring the settings page back"
[ "$(region_difference audio_screen.png settings_page.png 675x270+62+270)" -gt 3 ] ||
  fail "the audio screen never showed"
hold_key Escape 0.3 # back to the main page
sleep 0.5

hold_key Return 0.3 # NEWGAME
sleep 0.5
screenshot prompt_empty
[ "$(brightness prompt_empty.png "$name_box")" -gt 200 ] || fail "no light name box under the prompt"
empty_ink=$(dark_in prompt_empty.png "$name_box")
type_text "mira"
sleep 0.5
screenshot prompt_typed
typed_ink=$(dark_in prompt_typed.png "$name_box")
echo "dark pixels in the name box: $empty_ink empty, $typed_ink with a name"
[ "$typed_ink" -gt $((empty_ink + 30)) ] || fail "the typed name does not show in the box"
# An empty name is refused: the prompt stays and says why.
for _ in 1 2 3 4; do hold_key BackSpace 0.1; sleep 0.1; done
hold_key Return 0.3
sleep 0.5
screenshot refused
grep -qF "cannot be empty" morrowgleam.html || fail "no log row for the refused name"
[ "$(brightness refused.png "$name_box")" -gt 200 ] || fail "the prompt went away on an empty name"
type_text "mira"
hold_key Return 0.3
sleep 0.5
screenshot settings_choice
# "[ Create New ]" at the bottom is chosen at first; down from it goes round to the shipped
# settings at the top, which the hero keeps.
hold_key Down 0.15
sleep 0.3
screenshot settings_shipped
hold_key Return 0.3
drive wait-state 0 90 || fail "the new game never reached play"
grep -qF "mira" players.cfl || fail "no saved game for the hero"
quit_game
expect_clean_log
echo "menu_prompts passed"
