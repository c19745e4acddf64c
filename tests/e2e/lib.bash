# Helpers for whole-program runs, sourced by the tests in this folder. Each test gets a private
# copy of the game directory, its own virtual display, the game started there with its sound
# captured into a wave file, and the means to drive it like a player: find and focus the
# window, send keys and mouse, take screenshots. The game and the display are stopped by their
# own process ids. Everything a run leaves (log, screenshots, capture) stays in $WORK, and is
# kept in a folder named on stderr when the test fails.
#
# Usage: bash TEST.sh GAME_DIR [CLOSE_WINDOW_HELPER]
# E2E_USE_DISPLAY=1 runs on the current $DISPLAY instead of a display of the test's own.
# E2E_KEEP=DIR copies everything the run left into DIR, also when it passes.
set -euo pipefail

GAME_SRC=${1:?usage: $0 GAME_DIR [CLOSE_WINDOW_HELPER]}
CLOSE_WINDOW_HELPER=${2:+$(realpath "$2")}
WORK=$(mktemp -d /tmp/morrowgleam-e2e-XXXXXX)
GAME_PID=
XVFB_PID=
WINDOW_ID=
CAPTURE=$WORK/capture.wav
TEST_NAME=$(basename "$0" .sh)
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The game copies each frame's debug lines (state, positions, level, health) here; drive.py
# steers by them.
export MORROWGLEAM_DEBUG_LINES=$WORK/debuglines.txt

# A pipe nobody writes to: reading it with a timeout waits without starting a program.
exec {SLICE_FD}<> <(:)

cleanup() {
  local rc=$?
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill -CONT "$GAME_PID" 2>/dev/null || true
    kill -9 "$GAME_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ "$rc" -ne 0 ]; then
    local kept
    kept=$(mktemp -d "/tmp/morrowgleam-e2e-failed-$TEST_NAME-XXXXXX")
    cp -r "$WORK/." "$kept/" 2>/dev/null || true
    echo "The run is kept in $kept" >&2
  fi
  if [ -n "${E2E_KEEP:-}" ]; then
    mkdir -p "$E2E_KEEP" && cp -r "$WORK/." "$E2E_KEEP/" 2>/dev/null || echo "Could not keep the run in $E2E_KEEP" >&2
  fi
  rm -rf "$WORK"
  return "$rc"
}
trap cleanup EXIT
cp -r "$GAME_SRC/." "$WORK/"
# The shipped look, chosen already: the first start's own choice from its frame time would make
# the picture depend on how busy the machine is. A game directory of a player's own keeps what
# it has.
[ -f "$WORK/video.cfg" ] ||
  printf 'TEXTURE_FILTER linear\nDRAW_DISTANCE far\nRESOLUTION_SCALE 100%%\nAUTOMATIC_CHOICE_MADE yes\n' >"$WORK/video.cfg"
cd "$WORK"

fail() {
  echo "FAIL: $*" >&2
  [ -f morrowgleam.html ] && tail -c 3000 morrowgleam.html >&2
  exit 1
}

# A virtual display of the test's own. Xvfb picks a free number itself (-displayfd), so tests
# running side by side never race for one. Without -noreset SDL 1.2 now and then fails to open
# the display.
start_display() {
  if [ "${E2E_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  : >display.txt
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -extension MIT-SHM 3>display.txt >xvfb.log 2>&1 &
  XVFB_PID=$!
  # A busy machine can take seconds to start a server.
  for _ in $(seq 1 600); do
    [ -s display.txt ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.05
  done
  [ -s display.txt ] || fail "Xvfb gave no display number"
  export DISPLAY=":$(tr -d '[:space:]' <display.txt)"
  xdpyinfo >/dev/null 2>&1 || fail "display $DISPLAY does not answer"
}

# Arguments for the game's command line, and a program to start it under (taskset, say).
GAME_ARGS=()
GAME_RUNNER=

# Starts the game on the test's display, its sound going to $CAPTURE (the wave header is
# complete once the game has closed its audio device). With "effects" the capture has one
# channel of 16-bit samples at the effects' own rate, so that sounds.py finds each effect in it
# sample for sample.
start_game() {
  [ -n "${DISPLAY:-}" ] && [ "${E2E_USE_DISPLAY:-0}" = 1 ] || [ -n "$XVFB_PID" ] || start_display
  local format=
  [ "${1:-}" = effects ] && format='channels = mono\nsample-type = int16\nfrequency = 22050\n'
  printf "[general]\\ndrivers = wave\\n${format}[wave]\\nfile = %s\\n" "$CAPTURE" >alsoft.conf
  env -u ALSOFT_DRIVERS ALSOFT_CONF="$WORK/alsoft.conf" ${GAME_RUNNER:-} ./morrowgleam "${GAME_ARGS[@]}" >stdout.txt 2>stderr.txt &
  GAME_PID=$!
}

# Starts the game (arguments as for start_game) and waits until its window shows and has focus.
open_game() {
  start_game "$@"
  wait_for_window
  focus_window
}

# Waits until the log holds the text, or fails after the given seconds.
wait_for_log() {
  local text=$1 seconds=${2:-20}
  for _ in $(seq 1 $((seconds * 10))); do
    grep -qF -- "$text" morrowgleam.html 2>/dev/null && return 0
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "log never showed: $text"
}

# Finds the game's visible window (by a title pattern, any title by default) and sets WINDOW_ID.
wait_for_window() {
  local pattern=${1:-.} seconds=${2:-20} id
  for _ in $(seq 1 $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      WINDOW_ID=$id
      return 0
    fi
    kill -0 "$GAME_PID" 2>/dev/null || fail "game ended before its window showed"
    sleep 0.1
  done
  fail "no window matching '$pattern'"
}

# Without a window manager nothing gives the window focus, and keys sent to no window are lost.
focus_window() {
  [ -n "$WINDOW_ID" ] || wait_for_window
  timeout 5 xdotool windowfocus --sync "$WINDOW_ID" || fail "could not focus the window"
}

# Holds a key for the seconds given. The game keeps a press that came and went within one frame
# down for that frame, so a short press is never lost; a hold past SDL's repeat delay (half a
# second) would type the key again, so the press and the release go in one xdotool call, which
# a busy machine cannot pull apart as it could two. Between presses that must count as two,
# let the game draw (settle).
hold_key() {
  local key=$1 seconds=${2:-0.15}
  xdotool keydown "$key" sleep "$seconds" keyup "$key"
}
# Lets the game take in what was just sent: at least the seconds given (0.3 by default), and
# on until it has drawn three more frames, however busy the machine is.
settle() {
  sleep "${1:-0.3}"
  drive wait-frames 3 10 >/dev/null 2>&1 || true
}
# The game state the debug lines give now (0 in play, 4 in a dialogue, 5 in the menu).
game_state() { drive show | sed -n "s/.*'state': \(-\?[0-9]*\).*/\1/p"; }

# Pages through a running dialogue with the use key until the game is back in play; the
# default answer of a reply menu is its first. A page that is still being written out takes
# a press of its own, so the presses are many and each waits for the game to take it in.
end_dialogue() {
  for _ in $(seq 1 40); do
    [ "$(game_state)" = 0 ] && return 0
    hold_key e 0.15
    settle 0.4
  done
  [ "$(game_state)" = 0 ] || fail "the dialogue did not end (${1:-})"
}
press_keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 30 -- "$1"; }
# Mouse position in window pixels from the top-left corner, as X counts them.
mouse_move() { xdotool mousemove --window "$WINDOW_ID" "$1" "$2"; }
click() { xdotool click "${1:-1}"; }

# Walks, turns and waits by what the game reports of itself (see drive.py for the commands).
drive() { WINDOW_ID=$WINDOW_ID python3 "$E2E_DIR/drive.py" "$@"; }

# Any key ends the intro and opens the main menu.
# The menu fades in over 32 frames; its frames are counted in the debug-lines file.
skip_intro() {
  hold_key space 0.3
  drive wait-state 5 30 || fail "the intro did not give way to the menu"
  drive wait-frames 40 || fail "the menu stopped drawing"
}

# From the main menu to the first frame of a new game: picks New Game, names the hero and a new
# settings file, and waits until the hero stands in the level.
new_game_from_menu() {
  local hero=$1 settings=${2:-mine}
  hold_key Return 0.2 # NEWGAME
  drive wait-frames 20 || fail "the menu stopped drawing"
  type_text "$hero"
  settle 0.1
  hold_key Return 0.2
  drive wait-frames 20 || fail "the menu stopped drawing"
  hold_key Return 0.2 # "[ Create New ]"
  drive wait-frames 20 || fail "the menu stopped drawing"
  type_text "$settings"
  settle 0.1
  hold_key Return 0.2
  drive wait-state 0 90 || fail "the new game never reached play"
}

new_game() {
  skip_intro
  new_game_from_menu "$@"
}

window_geometry() { xdotool getwindowgeometry --shell "$WINDOW_ID"; }

# Dark red letters in the menu's message strip (the light bar under the title banner) of a
# screenshot: how many pixels of them there are. A menu without a message has none.
menu_message_letters() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(window_geometry)"
  local strip="620x20+$((X + WIDTH / 2 - 310))+$((Y + HEIGHT / 2 - 53))"
  convert "$1" -crop "$strip" +repage -fx 'r>0.3 && r<0.75 && g<0.4 && b<0.4 ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info:
}

# Saves the whole screen as NAME.png in $WORK.
screenshot() { import -display "$DISPLAY" -window root "$1.png" || fail "screenshot $1 failed"; }

# Mean brightness (0-255) of a part of a screenshot: width x height + left + top.
brightness() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:round(255*mean)]' info:
}

# How much two screenshots differ in a part of them, 0-255 (mean absolute difference).
region_difference() {
  convert "$1" "$2" -crop "$3" +repage -compose difference -composite -colorspace Gray \
    -format '%[fx:round(255*mean)]' info:
}

# Runs the check until it succeeds, for at most the given seconds.
eventually() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# The colour of one pixel of a screenshot as #RRGGBB; x and y count from the top-left corner.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}

# Catches a picture that shows for a single frame. The game runs in slices of a few
# milliseconds and is held still between them while the screen is photographed, so a frame
# that the limiter holds for its 16 ms stays up for at least one screenshot. Stops at the first
# screenshot (NAME.png) for which CHECK NAME.png succeeds; returns 1 after the given number
# of slices. A frame sent before the window is up on the server is lost, so a caller that
# must see the first frame starts the game again when this returns 1. Keep the window small (window.cfg) so that a whole frame fits into the connection's
# buffer and never reaches the server only in part. The display runs without MIT-SHM, so a
# frame is copied when it is sent and the next one cannot overwrite it on its way.
capture_stepped() {
  local name=$1 check=$2 slices=${3:-100}
  for _ in $(seq 1 "$slices"); do
    kill -STOP "$GAME_PID" 2>/dev/null || fail "game ended before the picture showed"
    # Lets the server take in what the game sent before it was stopped.
    sleep 0.05
    screenshot "$name"
    if "$check" "$name.png"; then
      kill -CONT "$GAME_PID"
      return 0
    fi
    kill -CONT "$GAME_PID"
    # A builtin wait: starting a sleep program could take longer than the 16 ms to catch.
    read -r -t 0.003 -u "$SLICE_FD" || true
  done
  return 1
}

# Ends a run that is of no further use, by its process id.
kill_game() {
  if [ -n "$GAME_PID" ]; then
    kill -CONT "$GAME_PID" 2>/dev/null || true
    kill -9 "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
  fi
  WINDOW_ID=
}

# Waits for the game to end by itself and checks that it ended cleanly.
wait_for_exit() {
  local seconds=${1:-10}
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "game did not exit"
  local rc=0
  wait "$GAME_PID" || rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "game exited with $rc"
}

# Sends SIGTERM, which reaches the game as a quit event, and waits for a clean exit.
# Waits until the capture holds EFFECT (a wave file of the game's) at least COUNT times
# (1 by default), giving up after SECONDS (30). OpenAL's mixer is a thread of its own: on a busy
# machine it falls behind the game and then catches up, so a sound the game started may reach
# the capture seconds later, and a game quit at once would take it along unheard.
wait_heard() {
  local effect=$1 count=${2:-1} seconds=${3:-30} end
  end=$(( $(date +%s) + seconds ))
  while :; do
    [ "$(python3 "$E2E_DIR/sounds.py" find "$CAPTURE" "$effect" 2>/dev/null | wc -l)" -ge "$count" ] && return 0
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 1
  done
}

quit_game() {
  kill -TERM "$GAME_PID"
  wait_for_exit 10
}

# Closes the window as a window manager's close button would; the game takes it as a quit.
close_window() {
  [ -n "$CLOSE_WINDOW_HELPER" ] || fail "no close-window helper given"
  [ -n "$WINDOW_ID" ] || wait_for_window
  "$CLOSE_WINDOW_HELPER" "$WINDOW_ID" || fail "could not ask the window to close"
  wait_for_exit 10
}

stop_display() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

expect_clean_log() {
  grep -qF "cLogMgr properly destroyed.</td>" morrowgleam.html || fail "no destruction row"
  [ "$(tail -c 7 morrowgleam.html)" = "</html>" ] || fail "log does not end with </html>"
}

# The content generator makes the title music; until the game directory holds it, a tone of
# the given pitch stands in so that a normal start has the file it asks for.
stand_in_title_music() {
  local pitch=${1:-440}
  [ -f sounds/morrowgleam.ogg ] && [ -z "${2:-}" ] && return 0
  mkdir -p sounds
  sox -q -n -r 44100 -c 2 -b 16 "$WORK/title.wav" synth 4 sine "$pitch" vol 0.5
  oggenc -Q -o sounds/morrowgleam.ogg "$WORK/title.wav"
  rm -f "$WORK/title.wav"
}

count_in_log() { grep -oF -- "$1" morrowgleam.html | wc -l; }

# The messages of the log's error rows, one a line.
error_rows() { sed -n 's/.*<td class="error" valign="top">\(.*\)<\/td>$/\1/p' morrowgleam.html; }

# Error rows other than a missing picture that the game directory indeed lacks (the pictures
# come with the generated content, and a game without them only logs and goes on), and other
# than the row every music stream writes when it has played to its end: a slow build's run can
# outlast the level's music.
unexpected_error_rows() {
  local row file
  while IFS= read -r row; do
    [ "$row" = "Something stopped the audio playback!" ] && continue
    file=$(printf '%s\n' "$row" | sed -n 's/^Cannot find image "\(.*\)"$/\1/p')
    if [ -n "$file" ] && ! has_data_file "$GAME_SRC" "$file"; then continue; fi
    printf '%s\n' "$row"
  done < <(error_rows)
}

# Whether a backslash data path exists below a directory, ignoring case as the game does.
has_data_file() {
  local dir=$1 path=${2//\\//}
  [ -n "$(find "$dir" -ipath "$dir/$path" -print -quit 2>/dev/null)" ]
}
