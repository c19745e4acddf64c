#!/usr/bin/env bash
# The first conversation as a player reads it: the elder's question stands on a page of its
# own, each answer of the reply menu on a line of its own with nothing drawn over it, and his
# thanks stay on the screen, frame after frame, until the player turns the page. Pages are told
# apart by the text lines of the dialogue box in screenshots; time is counted in drawn frames.
source "$(dirname "$0")/lib.bash"

# The inner part of the dialogue box of the 800 x 600 window (messages.cfg: 100 from the sides,
# top 200 and height 170 above the bottom edge), as width x height + left + top.
BOX_W=576
BOX_H=146
BOX_X=112
BOX_Y=412

# The text lines of the box in a screenshot, one "top bottom white grey" per line: the pixel
# rows it spans and how many of its pixels are white (highlighted answers and plain text) and
# mid grey (the answers not highlighted). Anything coloured or dark is the scene or the box.
text_lines() {
  convert "$1" -crop "${BOX_W}x${BOX_H}+$((BOX_X + WIN_X))+$((BOX_Y + WIN_Y))" +repage -depth 8 rgb:- |
    python3 -c '
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
data = sys.stdin.buffer.read()
rows = []
for y in range(h):
    white = grey = 0
    for x in range(w):
        i = 3 * (y * w + x)
        r, g, b = data[i], data[i + 1], data[i + 2]
        if min(r, g, b) > 200:
            white += 1
        elif max(r, g, b) - min(r, g, b) < 14 and 112 <= min(r, g, b) and max(r, g, b) <= 144:
            grey += 1
    rows.append((white, grey))
line = None
for y, (white, grey) in enumerate(rows + [(0, 0)]):
    if white + grey >= 2:
        if line is None:
            line = [y, y, 0, 0]
        line[1] = y
        line[2] += white
        line[3] += grey
    elif line is not None and y - line[1] > 2:
        print(*line)
        line = None
' "$BOX_W" "$BOX_H"
}

# The identity of the debug-lines file, which the game writes anew each drawn frame.
lines_stamp() { stat -c '%i %y %s' "$MORROWGLEAM_DEBUG_LINES" 2>/dev/null || true; }

# Waits until the game has written its debug lines again: one more frame drawn.
next_frame() {
  local before now
  before=$(lines_stamp)
  for _ in $(seq 1 2000); do
    now=$(lines_stamp)
    [ "$now" != "$before" ] && return 0
    read -r -t 0.002 -u "$SLICE_FD" || true
  done
  fail "the game stopped drawing"
}

# Holds a key until the game has drawn two frames with it down, far less than the repeat of
# the dialogue keys (250 and 300 ms): one page turn, or one step of the highlight.
tap() {
  # Down for one frame: the game keeps a press seen within a frame for that frame, and a key
  # held over several slow frames could outlast the dialogue's input lock and act twice.
  xdotool keydown "$1"
  next_frame
  xdotool keyup "$1"
  drive wait-frames 20 30 || fail "the game stopped drawing"
}

# A page whose lines are two: one white, one grey only.
is_menu() {
  local lines
  lines=$(text_lines "$1")
  [ "$(wc -l <<<"$lines")" -eq 2 ] || return 1
  read -r _ _ w1 g1 <<<"$(sed -n 1p <<<"$lines")"
  read -r _ _ w2 g2 <<<"$(sed -n 2p <<<"$lines")"
  { [ "$w1" -gt 20 ] && [ "$w2" -eq 0 ] && [ "$g2" -gt 20 ]; } || { [ "$w2" -gt 20 ] && [ "$w1" -eq 0 ] && [ "$g1" -gt 20 ]; }
}

white_in_box() { text_lines "$1" | awk '{ s += $3 } END { print s + 0 }'; }

# Pixels of the box in the green of the "^23" colour.
green_in_box() {
  convert "$1" -crop "${BOX_W}x${BOX_H}+$((BOX_X + WIN_X))+$((BOX_Y + WIN_Y))" +repage -depth 8 rgb:- |
    python3 -c '
import sys
data = sys.stdin.buffer.read()
print(sum(1 for i in range(0, len(data), 3) if data[i + 1] > 200 and data[i] < 130 and data[i + 2] < 130))'
}

open_game
eval "$(window_geometry | sed -n 's/^X=/WIN_X=/p; s/^Y=/WIN_Y=/p')"
: "${WIN_X:=0}" "${WIN_Y:=0}"
sleep 0.5
new_game anna
sleep 2
drive push -10 0.4 8 || fail "could not reach the elder"
tap e
drive wait-state 4 20 || fail "the elder did not start talking"
drive wait-frames 40 30 || fail "the game stopped drawing"
screenshot page1
[ "$(white_in_box page1.png)" -gt 100 ] || fail "the first page shows no text"

# Turn pages until the reply menu shows; the page before it is the question.
menu=
for page in 2 3 4 5 6; do
  tap e
  screenshot "page$page"
  if is_menu "page$page.png"; then
    menu=page$page
    break
  fi
done
[ -n "$menu" ] || fail "no page showed two answers on two lines of their own: $(text_lines page$page.png | tr '\n' ';')"
question=page$((page - 1))
cp "$question.png" question.png
cp "$menu.png" menu.png
question_lines=$(text_lines question.png)
[ -n "$question_lines" ] && [ "$(white_in_box question.png)" -gt 100 ] ||
  fail "the page before the menu shows no question"
read -r top1 bottom1 white1 grey1 <<<"$(text_lines menu.png | sed -n 1p)"
read -r top2 bottom2 white2 grey2 <<<"$(text_lines menu.png | sed -n 2p)"
[ "$white1" -gt 20 ] && [ "$white2" -eq 0 ] || fail "the first answer is not the highlighted one: $top1-$bottom1 $white1/$grey1, $top2-$bottom2 $white2/$grey2"
[ "$top2" -gt "$bottom1" ] || fail "the answers' lines overlap"

# The highlight moves down: the first line turns grey all over, so nothing else is drawn on it.
tap s
screenshot menu_second
read -r t1 b1 w1 g1 <<<"$(text_lines menu_second.png | sed -n 1p)"
read -r t2 b2 w2 g2 <<<"$(text_lines menu_second.png | sed -n 2p)"
[ "$(text_lines menu_second.png | wc -l)" -eq 2 ] || fail "the menu changed its lines when the highlight moved"
[ "$w1" -eq 0 ] && [ "$g1" -gt 20 ] || fail "white text stays on the first answer's line ($w1 white pixels): something else is drawn there"
[ "$w2" -gt 20 ] || fail "the second answer did not light up"
tap w
screenshot menu_first
is_menu menu_first.png || fail "the menu is gone after moving back"

# The first answer: the thanks, "Thank you." in green and the rest in white, must stay on the
# screen from the first look to the last, at least a second of frames (62.5) apart.
tap e
frames=22 # the tap itself waited that many frames
first=$frames
shot=0
while [ "$frames" -lt $((first + 64)) ]; do
  shot=$((shot + 1))
  screenshot "thanks$shot"
  [ "$(white_in_box "thanks$shot.png")" -gt 100 ] && [ "$(green_in_box "thanks$shot.png")" -gt 20 ] ||
    fail "the thanks page shows no text after $frames frames (screenshot thanks$shot)"
  drive wait-frames 8 30 || fail "the game stopped drawing"
  frames=$((frames + 8))
done

# Turning the page hands over the gifts and ends the conversation.
tap e
drive wait-state 0 20 || fail "the conversation did not end"
screenshot gifts

quit_game
echo "elder_dialogue_pages passed"
