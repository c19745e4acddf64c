#!/usr/bin/env bash
# The console's game commands in the running game: detach_cam lets the camera fly away while
# the hero stands where he stood, and load_saved takes the player into another saved game.
source "$(dirname "$0")/lib.bash"
command -v xdotool >/dev/null || fail "xdotool is needed"
start_display
LISTS=$E2E_DIR/save_lists.py
console_code=$(awk '$1 == "CMD_SHOWCONSOLE" {print $2}' input.cfg)
console_char=$(printf "\\$(printf '%03o' "$console_code")")

# Eve's saved game starts at the entrance of the ruins.
python3 "$LISTS" hero . eve ruins.xml entrance || fail "could not save eve's game"

console_line() {
  xdotool type --delay 20 -- "$console_char"
  xdotool type --delay 20 -- "$1"
  xdotool key Return
  xdotool type --delay 20 -- "$console_char"
}
player_at() { drive where | awk '{print $2, $3, $4}'; }
camera_at() { sed -n 's/^Camera position (\([^,]*\),\([^,]*\),\([^)]*\)).*/\1 \2 \3/p' "$MORROWGLEAM_DEBUG_LINES"; }
distance() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, p); split(b, q); print sqrt((p[1]-q[1])^2 + (p[2]-q[2])^2 + (p[3]-q[3])^2) }'; }

open_game
new_game ann
drive wait-frames 30 || fail "the game drew no frames"
screenshot attached
hero_before=$(player_at)
camera_before=$(camera_at)

console_line detach_cam
drive wait-frames 5 || fail "no frames after detach_cam"
# The third-person view looks down on the hero; raised to the horizon, the free camera flies
# out of the door instead of into the ground.
for _ in 1 2 3 4 5 6; do
  xdotool mousemove_relative -- 0 -12
  drive wait-frames 2 || fail "no frames while looking up"
done
# The first-person forward key flies the free camera along its view.
xdotool keydown w
drive wait-frames 80 || fail "no frames while flying"
xdotool keyup w
drive wait-frames 5 || fail "no frames after flying"
screenshot detached
hero_after=$(player_at)
camera_after=$(camera_at)
# Turned round, the free camera sees the hero from where it flew to. drive.py aims from the
# hero's position, so the point it is given lies as far beyond the hero as the camera stands.
read -r hx _ hz <<<"$hero_after"
read -r cx _ cz <<<"$camera_after"
drive face "$(awk -v h="$hx" -v c="$cx" 'BEGIN { print 2 * h - c }')" "$(awk -v h="$hz" -v c="$cz" 'BEGIN { print 2 * h - c }')" ||
  fail "the free camera did not turn to the hero"
drive wait-frames 5 || fail "no frames after turning"
screenshot looking_back
[ "$(distance "$hero_after" "$(player_at)")" = 0 ] || fail "the hero moved while the free camera turned"
moved=$(distance "$camera_before" "$camera_after")
stayed=$(distance "$hero_before" "$hero_after")
changed=$(region_difference attached.png detached.png 1024x768+0+0)
echo "detach_cam: camera moved $moved units, hero moved $stayed, picture changed by $changed"
awk -v m="$moved" 'BEGIN { exit !(m > 2) }' || fail "the detached camera did not fly ($moved units; the game connects the console's game commands with connectConsoleCommands() at start-up)"
awk -v s="$stayed" 'BEGIN { exit !(s < 0.05) }' || fail "the hero moved $stayed units while the camera flew"
[ "$changed" -gt 3 ] || fail "the picture did not change with the free camera ($changed)"

console_line "load_saved eve"
drive wait-level ruins.xml 60 || fail "load_saved eve did not reach the ruins"
drive wait-state 0 60 || fail "the loaded game never reached play"
drive wait-frames 30 || fail "no frames in the loaded game"
screenshot loaded
read -r x _ z <<<"$(player_at)"
awk -v x="$x" -v z="$z" 'BEGIN { exit !((x - 0.3)^2 + (z - 29.7)^2 < 1) }' || fail "eve is not at the ruins' entrance ($x, $z)"
camera_loaded=$(camera_at)
follow=$(distance "$(player_at)" "$camera_loaded")
awk -v f="$follow" 'BEGIN { exit !(f < 10) }' || fail "the camera does not follow eve ($follow units away)"
echo "load_saved: eve at ($x, $z) in ruins.xml, camera $follow units from her"
quit_game
echo "save_console_commands passed"
