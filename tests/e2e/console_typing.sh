#!/usr/bin/env bash
# Typing into the console while playing: the hero stands still whatever is typed (the game's
# keys, Tab included), shifted characters arrive as the keyboard gives them, and the console
# stays readable over the menu.
source "$(dirname "$0")/lib.bash"
command -v xdotool >/dev/null || fail "xdotool is needed"

console_code=$(awk '$1 == "CMD_SHOWCONSOLE" {print $2}' input.cfg)
console_char=$(printf "\\$(printf '%03o' "$console_code")")
panel=$(($(awk '$1 == "CONSOLE_HEIGHT" {print $2}' input.cfg) * 12))
where() { drive where | cut -d' ' -f1-4; }

open_game
new_game ines
drive wait-frames 10 || fail "the game stopped drawing"
before=$(where)

xdotool type --delay 30 "$console_char"
drive wait-frames 5 || fail "the game stopped drawing"
# The game's own keys typed as text: forward, back, strafe, jump, use and the inventory.
xdotool type --delay 40 "wwwasdsd  eee"
xdotool key --delay 40 Tab Tab Tab
for _ in 1 2 3; do xdotool key --delay 40 BackSpace BackSpace BackSpace BackSpace BackSpace; done
xdotool type --delay 40 "save_config a+b<c"
xdotool key Return
drive wait-frames 30 || fail "the game stopped drawing"
after=$(where)
[ "$before" = "$after" ] || fail "typing into the console moved the game from '$before' to '$after'"

# The console over the menu: below the strip the menu leaves free at the top, the panel with
# its lines must change the picture when it opens and closes.
xdotool key Escape
drive wait-state 5 10 || fail "Escape did not open the menu"
drive wait-frames 20 || fail "the game stopped drawing"
screenshot menu_console
xdotool type --delay 30 "$console_char"
drive wait-frames 20 || fail "the game stopped drawing"
screenshot menu_alone
eval "$(window_geometry)"
below_strip="${WIDTH}x$((panel - 80))+$X+$((Y + 80))"
change=$(region_difference menu_console.png menu_alone.png "$below_strip")
[ "$change" -gt 45 ] || fail "the menu hides the console: the panel changed its part of the picture by only $change"
xdotool key Escape
drive wait-state 0 10 || fail "Escape did not close the menu"
quit_game

# The entry name went through the keyboard with shift for + and <.
names=$(dd if=settings.cfl bs=1 skip=4 count=$(($(od -An -tu4 -N4 settings.cfl | tr -d ' ') * 10)) 2>/dev/null | tr '\0' '\n')
grep -qxF 'a+b<c' <<<"$names" || fail "settings.cfl has no entry a+b<c: $(tr '\n' ' ' <<<"$names")"
echo "console typing left the hero at $after"
