#!/usr/bin/env bash
# The console as a player meets it: skip the intro with a key, open the panel, ask for help and
# see the answer drawn; save the settings under a name, quit, and find them in settings.cfl both
# under that name and as the record the next start comes back to.
source "$(dirname "$0")/lib.bash"
command -v xdotool >/dev/null || fail "xdotool is needed"
start_display

# The console's keys come from input.cfg; a game directory without one gets a small one.
if ! grep -q '^CMD_SHOWCONSOLE' input.cfg 2>/dev/null; then
  printf 'CONSOLE_HEIGHT 10\nCONSOLE_SCROLL_SPEED 6\nCMD_SHOWCONSOLE 96\nCMD_SCROLLUP 280\nCMD_SCROLLDOWN 281\nMAX_HOLD 1000\n' >>input.cfg
fi
console_code=$(awk '$1 == "CMD_SHOWCONSOLE" {print $2}' input.cfg)
console_char=$(printf "\\$(printf '%03o' "$console_code")")
height_lines=$(awk '$1 == "CONSOLE_HEIGHT" {print $2}' input.cfg)
panel=$((height_lines * 12))
rm -f settings.cfl.tmp
shipped_settings=
[ -e settings.cfl ] && shipped_settings=$(mktemp) && cp settings.cfl "$shipped_settings"

game_window() {
  local wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.1
  done
  fail "the game window never showed"
}

# Number of dark pixels (all channels below 96) in a strip of the window picture.
dark_pixels() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -colorspace RGB -channel RGB -fx 'r<0.38&&g<0.38&&b<0.38' \
    -format '%[fx:round(mean*w*h)]' info:
}

type_line() {
  xdotool type --window "$WID" --delay 30 "$1"
  xdotool key --window "$WID" Return
  sleep 0.4
}

start_game
WID=$(game_window)
xdotool windowfocus --sync "$WID" 2>/dev/null || true
sleep 0.5
xdotool key --window "$WID" space # ends the intro
sleep 0.5
xdotool type --window "$WID" "$console_char"
sleep 0.5
import -window "$WID" before.png

# The panel: its blue-tinted colour at the top of the window, and not below its strip.
pixel() { convert "$1" -format "%[fx:round(255*p{$3,$4}.$2)]" info:; }
for y in 3 $((panel + 10)); do
  r=$(pixel before.png r 300 "$y")
  b=$(pixel before.png b 300 "$y")
  [ "$b" -gt $((r + 30)) ] || fail "no console panel colour at row $y (r $r, b $b)"
done

type_line "help quit"
import -window "$WID" after.png
if [ -n "${E2E_KEEP:-}" ]; then mkdir -p "$E2E_KEEP" && cp before.png after.png "$E2E_KEEP"/; fi
# The newest line stands just above the input strip.
line_top=$((panel - 14))
before=$(dark_pixels before.png 4 "$line_top" 200 14)
after=$(dark_pixels after.png 4 "$line_top" 200 14)
if [ -e img/alpha.tga ] || [ -e IMG/alpha.tga ]; then
  [ "$after" -gt $((before + 20)) ] || fail "no answer line drawn in the panel ($before -> $after dark pixels)"
else
  echo "note: no font picture in the game directory, so the answer line is not checked on screen"
fi

type_line "set_sensitive 42"
type_line "save_config mine"
quit_game
expect_clean_log
[ ! -e settings.cfl.tmp ] || fail "a temporary settings file was left behind"

# settings.cfl: count, 10-byte names, 214-byte records.
count=$(od -An -tu4 -N4 settings.cfl | tr -d ' ')
[ "$(stat -c %s settings.cfl)" -eq $((4 + 224 * count)) ] || fail "settings.cfl size does not match its count"
entry_index() {
  local i
  for i in $(seq 0 $((count - 1))); do
    name=$(dd if=settings.cfl bs=1 skip=$((4 + 10 * i)) count=10 2>/dev/null | tr -d '\0')
    [ "$name" = "$1" ] && { echo "$i"; return 0; }
  done
  echo -1
}
record() { dd if=settings.cfl bs=1 skip=$((4 + 10 * count + 214 * $1)) count=214 2>/dev/null | od -An -tx1; }
mine=$(entry_index mine)
latest=$(entry_index "$(printf '\243LATEST')")
[ "$mine" -ge 0 ] || fail "no entry \"mine\" in settings.cfl"
[ "$latest" -ge 0 ] || fail "no LATEST entry in settings.cfl"
sensitivity=$(dd if=settings.cfl bs=1 skip=$((4 + 10 * count + 214 * mine + 196)) count=4 2>/dev/null | od -An -tf4 | tr -d ' ')
case "$sensitivity" in 0.0042*|0.00419*) ;; *) fail "mine holds sensitivity $sensitivity, not 0.0042" ;; esac
[ "$(record "$mine")" = "$(record "$latest")" ] || fail "LATEST differs from the record just saved as mine"
saved_mine=$(record "$mine")

# A second start comes back to that record and writes it back unchanged at its end.
start_game
game_window >/dev/null
sleep 1
quit_game
count=$(od -An -tu4 -N4 settings.cfl | tr -d ' ')
latest=$(entry_index "$(printf '\243LATEST')")
[ "$(record "$latest")" = "$saved_mine" ] || fail "the second start did not restore the saved settings"
# Without any settings.cfl the built-in record is the one the game ships as its DEFAULT entry.
if [ -n "$shipped_settings" ]; then
  cp "$shipped_settings" settings.cfl
  count=$(od -An -tu4 -N4 settings.cfl | tr -d ' ')
  default=$(entry_index "$(printf '\243DEFAULT')")
  if [ "$default" -ge 0 ]; then
    shipped_default=$(record "$default")
    rm settings.cfl
    start_game
    game_window >/dev/null
    sleep 1
    quit_game
    count=$(od -An -tu4 -N4 settings.cfl | tr -d ' ')
    [ "$(record "$(entry_index "$(printf '\243LATEST')")")" = "$shipped_default" ] ||
      fail "the built-in settings differ from the shipped DEFAULT entry"
  fi
  rm -f "$shipped_settings"
fi
echo "console_settings passed"
