#!/usr/bin/env bash
# A player's road through the main menu: skip the intro, New Game, type a hero name, choose
# "[ Create New ]" and type a settings name: the level starts at "hut", players.cfl holds the
# hero and settings.cfl the new entry. Escape in the game shows the menu with RETURN, which goes
# back. Then quit, start again, Load Game and choose the hero: the same level and spawn point.
source "$(dirname "$0")/lib.bash"
# Screenshots are kept for a person to look at when E2E_SHOTS names a folder.
keep_shots() { [ -n "${E2E_SHOTS:-}" ] && cp ./*.png "$E2E_SHOTS"/ 2>/dev/null; return 0; }
command -v xdotool >/dev/null || fail "xdotool is needed"
start_display

# A tiny first level: one spawn point, no geometry files.
if [ ! -e testlevel.xml ]; then
  cat >testlevel.xml <<'XML'
<level>
  <player spawnpoint="hut">
    <physics position="3,1.5,-7" direction="0,0,-1" up="0,1,0"/>
    <camera offset="0,1.5,0" position="0,2,6" firstperson="0"/>
  </player>
</level>
XML
fi
rm -f players.cfl

game_window() {
  local wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.1
  done
  fail "the game window never showed"
}
# A key pressed and let go, then time for the game to take it in (frames, not seconds).
hold() {
  hold_key "$1"
  settle 0.4
}
type_name() {
  xdotool type --window "$WID" --delay 40 "$1"
  settle 0.2
  hold Return
}
# The menu fades in over 32 frames.
menu_shown() {
  drive wait-state 5 30 || fail "$1"
  drive wait-frames 40 || fail "the game stopped drawing"
}
in_play() {
  drive wait-state 0 30 || fail "$1"
  drive wait-frames 20 || fail "the game stopped drawing"
}
# Mean brightness of the window picture's centre region (0-255).
centre_brightness() {
  convert "$1" -gravity center -crop 400x300+0+0 +repage -colorspace Gray -format '%[fx:round(255*mean)]' info:
}
start() {
  start_game
  WID=$(game_window)
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  sleep 0.5
  hold_key space # ends the intro
  menu_shown "the intro did not give way to the menu"
  # The window the game draws in now: on a busy machine the first one found may have been a
  # window that is already gone.
  WID=$(game_window)
}

start
import -window "$WID" menu.png
[ "$(centre_brightness menu.png)" -gt 100 ] || fail "the menu panel is not drawn over the centre"

hold Return # NEWGAME, the first button while no game is loaded
type_name anna
hold Return # the settings choice: "[ Create New ]" is the only entry at first
type_name keys
in_play "the new game did not start"
import -window "$WID" level.png

keep_shots
grep -qF "anna" players.cfl || fail "players.cfl does not hold the hero"
grep -qF "testlevel.xml" players.cfl || fail "players.cfl does not hold the first level"
grep -qF "hut" players.cfl || fail "players.cfl does not hold the spawn point"
grep -qF "keys" settings.cfl || fail "settings.cfl does not hold the new settings name"

# Escape opens the menu over the level, now with RETURN first; Return goes back to the game.
hold Escape
menu_shown "Escape did not open the menu"
import -window "$WID" ingame_menu.png
[ "$(centre_brightness ingame_menu.png)" -gt 100 ] || fail "Escape did not show the menu"
hold Return
in_play "RETURN did not go back to the game"
import -window "$WID" back.png
[ "$(centre_brightness back.png)" -lt "$(centre_brightness ingame_menu.png)" ] || fail "RETURN did not close the menu"
quit_game
expect_clean_log

# A second run: Load Game lists the hero; choosing it starts the same level at the same place.
cp players.cfl players.first.cfl
start
hold Down   # LOADGAME
hold Return
hold Return # the first (only) saved hero
in_play "the saved game did not start"
import -window "$WID" loaded.png
quit_game
expect_clean_log
cmp -s players.cfl players.first.cfl || grep -qF "hut" players.cfl || fail "the loaded game lost its spawn point"
grep -qF "Unable to load the level" morrowgleam.html && fail "the saved level did not load"
keep_shots
echo "menu road: new game and load game passed"
