#!/usr/bin/env bash
# The intro plays by itself: the opening pieces, the title, the scene with its captions, and at
# the end of its timeline the main menu, all without a key pressed.
source "$(dirname "$0")/lib.bash"

# How much the brightness varies in a part of a screenshot (standard deviation, 0-255): a plain
# colour gives 0.
deviation() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:round(255*standard_deviation)]' info:
}
# Pixels in a part of a screenshot whose grey value is at least the threshold (0-255).
bright_pixels() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold "$(($3 * 100 / 255))%" \
    -format '%[fx:round(w*h*mean)]' info:
}

# Share (percent) of a region that is night sky: dark, blue above red.
dark_sky_share() {
  convert "$1" -crop "$2" +repage -fx '(r+g+b)/3<0.3 && b>r ? 1 : 0' -format '%[fx:round(100*mean)]' info:
}

# Waits until the given number of seconds have passed since the window showed.
until_second() {
  while [ "$(($(date +%s) - SHOWN))" -lt "$1" ]; do sleep 0.2; done
}

start_game
wait_for_window "^Morrowgleam$"
SHOWN=$(date +%s)

until_second 9
screenshot pieces
[ "$(brightness pieces.png 300x200+250+200)" -gt 8 ] || fail "no opening pieces in the middle at 9 s"
[ "$(brightness pieces.png 150x100+0+0)" -lt 5 ] || fail "the opening is not on black at 9 s"

until_second 32
screenshot title
# The title stands over a night picture of the valley: neither a plain white nor a black
# screen, stars in the sky above the card, and the golden lettering brighter than that sky.
whole=$(brightness title.png 800x600+0+0)
[ "$whole" -gt 15 ] && [ "$whole" -lt 110 ] || fail "the title is not over a night picture at 32 s ($whole)"
[ "$(brightness title.png 800x150+0+0)" -gt 6 ] || fail "the sky over the title card is black at 32 s"
[ "$(deviation title.png 800x150+0+0)" -gt 5 ] || fail "the sky over the title card is a plain colour at 32 s"
[ "$(brightness title.png 600x60+100+250)" -gt $(($(brightness title.png 800x150+0+0) + 40)) ] ||
  fail "no title lettering at 32 s"

# The captions run on the intro's clock, the camera's flight a step each frame: on a busy
# machine, whose frames are long, the flight is behind the clock. So the first look is taken at
# 80 s and again every few seconds until the flight has come round to the moon (up to 104 s).
until_second 80
screenshot scene
while [ "$(bright_pixels scene.png 800x300+0+0 200)" -le 150 ] && [ "$(($(date +%s) - SHOWN))" -lt 104 ]; do
  sleep 2
  screenshot scene
done
echo "the scene's first look taken $(($(date +%s) - SHOWN)) s after the window showed"
until_second 110
screenshot scene_hill
until_second 140
screenshot scene_hut
# A night scene: darker than a day one, but with the island standing out in it.
[ "$(brightness scene.png 800x300+0+300)" -gt 15 ] || fail "no scene at 80 s"
[ "$(deviation scene.png 800x300+0+300)" -gt 8 ] || fail "the scene at 80 s is a plain colour"
# The first shot looks over the sea towards the island at night: a dark sky fills the top, not
# a black one, the moon stands in it, and the sea reaches the lower corners (no void there;
# the caption covers the lower left).
sky=$(dark_sky_share scene.png 800x80+0+0)
[ "$sky" -ge 50 ] || fail "the sky over the scene is not a night sky at 80 s ($sky% dark blue)"
[ "$(brightness scene.png 800x80+0+0)" -gt 4 ] || fail "the sky over the scene is black at 80 s"
[ "$(bright_pixels scene.png 800x300+0+0 200)" -gt 150 ] || fail "no moon in the sky over the scene at 80 s"
for corner in 100x80+0+360 120x80+680+520; do
  [ "$(brightness scene.png $corner)" -gt 8 ] || fail "black void in the scene's lower corner $corner at 80 s"
done
# The captions come and go on the intro's clock, which a busy machine's flight lags behind: one
# of the scene's three looks shows one in the lower left.
caption_in() { [ "$(brightness "$1" 320x170+0+420)" != "$(brightness "$1" 320x170+480+420)" ]; }
caption_in scene.png || caption_in scene_hill.png || caption_in scene_hut.png ||
  fail "no caption in the scene's corner at 80, 110 or 140 s"

until_second 162
screenshot menu
[ "$(brightness menu.png 400x300+200+150)" -gt 100 ] || fail "the menu did not open at the end of the intro"

quit_game
expect_clean_log
# The title music plays once and is over before the intro is: its stream reports that.
unexpected=$(unexpected_error_rows | grep -vxF "Something stopped the audio playback!" || true)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
echo "intro_timeline passed"
