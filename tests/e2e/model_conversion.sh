#!/usr/bin/env bash
# Start-up converts the two weapon models from 3DS to CPM; a missing one is logged and the game
# still runs.
source "$(dirname "$0")/lib.bash"
rm -f s_mdl/pistol.cpm s_mdl/grenade.cpm
start_game
wait_for_log "Obviously, the log manager was created correctly"
sleep 1
quit_game
expect_clean_log
for f in s_mdl/pistol.cpm s_mdl/grenade.cpm; do
  [ -s "$f" ] || fail "$f was not written"
done
if grep 'class="error"' morrowgleam.html | grep -qi "model"; then fail "model errors in the log"; fi
# Two meshes each: the body and its small parts.
[ "$(od -An -tu4 -j0 -N4 s_mdl/pistol.cpm | tr -d ' ')" -eq 2 ] || fail "pistol.cpm does not start with its two materials"

rm -f 3ds/grenade.3ds s_mdl/grenade.cpm
start_game
wait_for_log "Failed to load model 3ds\\grenade.3ds"
sleep 1
kill -0 "$GAME_PID" || fail "game stopped after a missing model"
quit_game
expect_clean_log
[ -s s_mdl/pistol.cpm ] || fail "pistol.cpm missing on the second run"
[ ! -e s_mdl/grenade.cpm ] || fail "a grenade.cpm was written without its source"
echo "model_conversion passed"
