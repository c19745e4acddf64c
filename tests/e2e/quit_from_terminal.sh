#!/usr/bin/env bash
# The game starts, runs its loops and shuts down cleanly when its terminal sends SIGTERM.
source "$(dirname "$0")/lib.bash"
stand_in_title_music
start_game
wait_for_log "Obviously, the log manager was created correctly"
sleep 1
kill -0 "$GAME_PID" || fail "game stopped on its own"
quit_game
expect_clean_log
unexpected=$(unexpected_error_rows)
[ -z "$unexpected" ] || fail "error rows in a normal start: $unexpected"
echo "quit_from_terminal passed"
