# Helpers for whole-program runs: a private copy of the game directory, the game started in
# it, and checks on what it wrote. Sourced by the tests in this folder.
set -euo pipefail

GAME_SRC=${1:?usage: $0 GAME_DIR}
WORK=$(mktemp -d /tmp/morrowgleam-e2e-XXXXXX)
GAME_PID=
cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -9 "$GAME_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
cp -r "$GAME_SRC/." "$WORK/"
cd "$WORK"

fail() {
  echo "FAIL: $*" >&2
  [ -f morrowgleam.html ] && tail -c 3000 morrowgleam.html >&2
  exit 1
}

start_game() {
  ALSOFT_DRIVERS=null ./morrowgleam >stdout.txt 2>stderr.txt &
  GAME_PID=$!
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

# Sends SIGTERM, which reaches the game as a quit event, and waits for a clean exit.
quit_game() {
  kill -TERM "$GAME_PID"
  for _ in $(seq 1 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "game did not exit after SIGTERM"
  local rc=0
  wait "$GAME_PID" || rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "game exited with $rc"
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
