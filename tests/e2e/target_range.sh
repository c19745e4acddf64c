#!/usr/bin/env bash
# A shot that the level answers, as a player meets it: the hero takes the elder's quest and his
# pistol, walks to Mira's target range east of the hut, aims at the board and fires five times.
# The board's script hears every hit (its knock sounds after each shot), and the fifth brings
# Mira's prize: a dialogue, and three grenades in the inventory window.
source "$(dirname "$0")/lib.bash"
export MORROWGLEAM_SOUND_STARTS=$WORK/sound_starts.txt

BOARD_X=12
BOARD_Z=14

# The times (seconds into the capture) at which the effect was heard, one a line; effects named
# after it are taken out of the capture first. The shots come 27 frames apart or more (0.37 to
# 0.46 s seen) and each one starts the pistol's 0.6 s sound again, cutting the one before short:
# only the first 0.25 s of each sound is compared.
heard() {
  local effect=$1
  shift
  python3 "$E2E_DIR/sounds.py" find "$CAPTURE" "$effect" --first 0.25 ${1:+--minus "$@"} | awk '{print $1}'
}
# How different two screenshots are inside a rectangle WxH+X+Y of the window, 0 to 1.
difference() {
  convert "$1" -crop "$3" +repage crop_a.png
  convert "$2" -crop "$3" +repage crop_b.png
  { compare -metric RMSE crop_a.png crop_b.png null: 2>&1 || true; } | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p'
}
# Presses the use key until the dialogue is over: every page and the answer menu go on with it,
# and the first answer is the one chosen.
talk_through() {
  for _ in $(seq 1 20); do
    hold_key e 0.3
    drive wait-state 0 1 2>/dev/null && return 0
  done
  fail "the dialogue did not end"
}
# After a dialogue that may end by itself: pages on only while it is still open.
wait_for_play() {
  for _ in $(seq 1 20); do
    drive wait-state 0 1 2>/dev/null && return 0
    hold_key e 0.3
  done
  fail "the dialogue did not end"
}
# Opens the inventory, waits until its window has slid in, photographs it, and closes it.
inventory_shot() {
  hold_key Tab 0.3
  drive wait-state 3 10 || fail "Tab opened no inventory"
  # The window slides in by 10 pixels a frame.
  drive wait-frames 60 || fail "the game stopped drawing"
  screenshot "$1"
  hold_key Tab 0.3
  drive wait-state 0 10 || fail "Tab did not close the inventory"
}

# The shot and the board's knock sound together, over the valley's music; a quiet tone stands
# in for the music so that the quieter knock is not lost under the two. Music is never looped
# and its end is logged as an error, so the tone lasts longer than any run.
sox -q -n -r 22050 -c 1 -b 16 "$WORK/valley.wav" synth 600 sine 220 vol 0.05
oggenc -Q -o sounds/valley.ogg "$WORK/valley.wav"
rm -f "$WORK/valley.wav"
open_game effects
# Where the window sits on the screen, for finding its inventory cells in the screenshots.
eval "$(window_geometry)"
sleep 0.5
new_game lena

# The elder waits at the hut's door, right in front of the hero.
drive push -10 0.4 || fail "could not reach the elder"
hold_key e 0.3
drive wait-state 4 10 || fail "the elder did not speak"
talk_through

# Back from the elder (a step towards him is blocked while the two touch), east along the hut's
# north wall clear of the things lying at its corner, and past Mira to the shooting line.
drive route -8 2.8 -4 2.8 2 1 || fail "could not leave the hut"
drive walk 12 6 0.4 || fail "could not reach the target range"
drive aim "$BOARD_X" "$BOARD_Z" || fail "could not aim at the board"
inventory_shot gifts

# The prize dialogue (state 4) may close again within a few frames, so the shots watch for it.
drive fire 5 4 || fail "five shots at the board brought no prize dialogue"
wait_for_play
inventory_shot prize

quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows: $unexpected"

mapfile -t shots < <(heard sounds/pistol.wav)
# The knock starts in the frame of the shot or the next one, under the louder shot.
mapfile -t knocks < <(heard sounds/rockhit.wav sounds/pistol.wav)
echo "pistol shots at ${shots[*]:-nowhere} s, knocks on the board at ${knocks[*]:-nowhere} s"
started=$(grep -c 'pistol$' sound_starts.txt || true)
[ "$started" -eq 5 ] || fail "expected the game to start five pistol shots, it started $started"
# A mixer that stalls longer than the time between two shots restarts the pistol's sound before
# it was ever mixed: on a busy machine one may be missing from the capture, with its knock.
[ "${#shots[@]}" -ge 4 ] || fail "expected five pistol shots, heard ${#shots[@]}"
[ "${#knocks[@]}" -eq "${#shots[@]}" ] || fail "heard ${#shots[@]} shots but ${#knocks[@]} knocks on the board"
# Each knock is the board's answer to the shot before it, in the same or one of the next frames
# (the shots are more than 25 frames apart).
for i in $(seq 0 $((${#shots[@]} - 1))); do
  awk -v s="${shots[$i]}" -v k="${knocks[$i]}" 'BEGIN { exit !(k >= s - 0.05 && k - s < 1) }' ||
    fail "knock $((i + 1)) (${knocks[$i]} s) does not answer shot $((i + 1)) (${shots[$i]} s)"
done

# The inventory's first row holds pistol, herbs and then the prize: the third cell was empty
# before and shows the grenades now, while the herbs in the second cell look as they did.
cell() { echo "64x64+$((X + 800 - 450 + 32 + 100 * $1))+$((Y + 30))"; }
prize_change=$(difference gifts.png prize.png "$(cell 2)")
herb_change=$(difference gifts.png prize.png "$(cell 1)")
echo "third inventory cell changed by $prize_change, the herbs' cell by $herb_change"
awk -v p="$prize_change" -v h="$herb_change" 'BEGIN { exit !(p > 0.05 && p > 3 * h) }' ||
  fail "the grenades do not show in the inventory ($prize_change, herbs $herb_change)"
echo "target_range passed"
