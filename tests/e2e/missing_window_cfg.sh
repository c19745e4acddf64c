#!/usr/bin/env bash
# Without window.cfg the game still runs; the log names the file once and each window key once
# where start-up reads it (the inventory reads WINDOW_HEIGHT once more for its grid).
source "$(dirname "$0")/lib.bash"
rm -f window.cfg
start_game
wait_for_log "Failed to open config file: window.cfg"
sleep 0.5
quit_game
expect_clean_log
[ "$(count_in_log 'Failed to open config file: window.cfg</td>')" -eq 1 ] || fail "window.cfg not named once"
for key in WINDOW_ICON WINDOW_TITLE FULLSCREEN WINDOW_WIDTH; do
  [ "$(count_in_log "Invalid value requested from cfg, $key</td>")" -eq 1 ] || fail "no single row for $key"
done
[ "$(count_in_log "Invalid value requested from cfg, WINDOW_HEIGHT</td>")" -eq 2 ] || fail "WINDOW_HEIGHT not read by start-up and the inventory"
[ "$(count_in_log 'Invalid value requested from cfg, ')" -eq 6 ] || fail "unexpected invalid-value rows"
echo "missing_window_cfg passed"
