#!/usr/bin/env bash
# The game opens its window as window.cfg says, shows the loading banner centred in it, and a
# close of the window ends the program cleanly.
source "$(dirname "$0")/lib.bash"

# A loading picture of our own, so the screenshot is known to the pixel: the banner (the first
# 40 rows as stored, the bottom of the picture) blue on the left and yellow on the right, the
# rest red, which must never show.
mkdir -p img
rm -f img/[Ll][Oo][Aa][Dd][Ii][Nn][Gg].[Bb][Mm][Pp]
convert -size 128x128 xc:red -fill blue -draw "rectangle 0,88 63,127" -fill yellow \
  -draw "rectangle 64,88 127,127" -type TrueColor BMP3:img/loading.bmp

# A small window at the top-left of the screen, with no window manager to move it.
printf 'WINDOW_WIDTH 200\nWINDOW_HEIGHT 120\nFULLSCREEN 0\nWINDOW_TITLE Morrowgleam\nWINDOW_ICON img\\icon.bmp\n' >window.cfg
banner_shows() {
  [ "$(pixel "$1" 40 60)" = "#0000FF" ] && [ "$(pixel "$1" 96 45)" = "#0000FF" ] &&
    [ "$(pixel "$1" 104 74)" = "#FFFF00" ] && [ "$(pixel "$1" 160 60)" = "#FFFF00" ]
}

# The banner shows while the game starts and through the first seconds of the intro.
caught=0
for _ in 1 2 3; do
  start_game
  wait_for_window "^Morrowgleam$"
  for _ in $(seq 1 40); do
    screenshot loading
    if banner_shows loading.png; then
      caught=1
      break
    fi
    sleep 0.05
  done
  [ "$caught" -eq 1 ] && break
  kill_game
done
[ "$caught" -eq 1 ] || fail "the loading banner never showed"
for spot in "33 60" "167 60" "100 37" "100 82" "3 3" "197 117"; do
  # shellcheck disable=SC2086
  [ "$(pixel loading.png $spot)" = "#000000" ] || fail "the banner reaches $spot"
done
wait_for_window "^Morrowgleam$"
eval "$(window_geometry)"
[ "$WIDTH" -eq 200 ] && [ "$HEIGHT" -eq 120 ] || fail "window is ${WIDTH}x$HEIGHT"

close_window
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"
[ "$(count_in_log 'Cannot find image')" -eq 0 ] || fail "the loading picture was not found"
echo "window_and_loading_screen passed"
