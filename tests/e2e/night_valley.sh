#!/usr/bin/env bash
# The valley at night, as a player sees it: from the hut door the moon stands in a dark sky over
# a landscape the moon lights (the path, the people and the panel still plain to see); looking
# up from the meadow in first person the top of the picture is dark sky; by the lake and on the
# plateau; the gate swings open over several frames when the key turns; the ruins at dusk.
source "$(dirname "$0")/lib.bash"

state_is() { [ "$(drive show | sed -n "s/.*'state': \(-\?[0-9]*\).*/\1/p")" = "$1" ]; }
level_is() { drive show | grep -qF "'level': '$1'"; }
camera_pitch() { drive show | sed -n "s/.*'camera_direction': ([^,]*, \([^,]*\),.*/\1/p"; }

# Share (percent) of a region that is night sky: dark, and blue above red.
dark_sky_share() {
  convert "$1" -crop "$2" +repage -fx '(r+g+b)/3<0.3 && b>r ? 1 : 0' -format '%[fx:round(100*mean)]' info:
}
# Pixels of a region near-white: the moon's face.
moon_pixels() {
  convert "$1" -crop "$2" +repage -fx 'r>0.75 && g>0.75 && b>0.7 ? 1 : 0' -format '%[fx:round(w*h*mean)]' info:
}

open_game
sleep 0.5
new_game ben
drive wait-frames 20 || fail "the game stopped drawing"
screenshot hut_door


drive route -12 -3 || fail "could not step out of the hut"
drive face -2 -40 || fail "could not turn to the north"
drive wait-frames 10 || fail "the game stopped drawing"
screenshot meadow_north
drive face -14 1 || fail "could not turn to the fire"
drive wait-frames 10 || fail "the game stopped drawing"
screenshot fire
