#!/usr/bin/env bash
# The intro plays by itself: the opening pieces, the title, the scene with its captions, and at
# the end of its timeline the main menu, all without a key pressed.
source "$(dirname "$0")/lib.bash"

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
[ "$(brightness title.png 800x600+0+0)" -gt 120 ] || fail "no title picture at 32 s"

until_second 80
screenshot scene
[ "$(brightness scene.png 800x300+0+300)" -gt 40 ] || fail "no scene at 80 s"
# The first shot looks over the water towards the island: sky and mountains fill the top.
[ "$(brightness scene.png 800x80+0+0)" -gt 60 ] || fail "the sky over the scene is black at 80 s"
[ "$(brightness scene.png 320x170+0+420)" != "$(brightness scene.png 320x170+480+420)" ] ||
  fail "no caption in the scene's corner at 80 s"

until_second 162
screenshot menu
[ "$(brightness menu.png 400x300+200+150)" -gt 100 ] || fail "the menu did not open at the end of the intro"

quit_game
expect_clean_log
# The title music plays once and is over before the intro is: its stream reports that.
unexpected=$(unexpected_error_rows | grep -vxF "Something stopped the audio playback!" || true)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
echo "intro_timeline passed"
