#!/usr/bin/env bash
# The graphics quality as a player meets it. A game directory without video.cfg measures its
# first frames of play and chooses a level once, saying so in the log and writing the file; the
# next start keeps that file as it is. A hand-set low quality (nearest filtering, near distance,
# half resolution) still fills the window with the world, under a full-size heads-up display.
source "$(dirname "$0")/lib.bash"

rm -f video.cfg
open_game
new_game anna
# 70 frames of play: 10 skipped, 60 measured.
drive wait-frames 90 || fail "the game stopped drawing"
wait_for_log "Graphics quality chosen: " 60
[ -f video.cfg ] || fail "no video.cfg after the automatic choice"
grep -qx "AUTOMATIC_CHOICE_MADE yes" video.cfg || fail "video.cfg does not mark the choice: $(cat video.cfg)"
grep -o "Graphics quality chosen: [^<]*" morrowgleam.html
screenshot chosen
quit_game
[ "$(count_in_log 'Graphics quality chosen: ')" = 1 ] || fail "the choice was logged more than once"

# Once chosen it stays: a second start leaves the file alone and logs no choice.
cp video.cfg chosen.cfg
mv morrowgleam.html first_run.html
open_game
new_game berit
drive wait-frames 90 || fail "the game stopped drawing"
quit_game
cmp -s video.cfg chosen.cfg || fail "the second start changed video.cfg"
[ "$(count_in_log 'Graphics quality chosen: ')" = 0 ] || fail "the second start chose again"

# The lowest settings by hand: the picture is still the whole window.
printf 'TEXTURE_FILTER nearest\nDRAW_DISTANCE near\nRESOLUTION_SCALE 50%%\nAUTOMATIC_CHOICE_MADE yes\n' >video.cfg
mv morrowgleam.html second_run.html
open_game
new_game carla
drive wait-frames 30 || fail "the game stopped drawing"
screenshot low
# The window's top-right quarter holds the world (the night sky and the valley), not the black
# a half-size picture left unscaled would leave there.
[ "$(brightness low.png 380x280+400+10)" -gt 3 ] || fail "the top-right of the window is black at 50% scale"
quit_game
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows in the log: $unexpected"
echo "video_quality passed"
