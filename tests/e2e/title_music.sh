#!/usr/bin/env bash
# The title music plays from start-up: the game writes its sound into the wave writer of OpenAL
# and the capture holds the title tune, at the level it was made with.
source "$(dirname "$0")/lib.bash"
start_display
stand_in_title_music 523 replace
cat >alsoft.conf <<CONF
[general]
drivers = wave
channels = stereo
sample-type = int16
frequency = 44100
[wave]
file = $WORK/capture.wav
CONF
ALSOFT_DRIVERS=wave ALSOFT_CONF="$WORK/alsoft.conf" ./morrowgleam >stdout.txt 2>stderr.txt &
GAME_PID=$!
wait_for_log "Obviously, the log manager was created correctly"
sleep 2.5
quit_game
expect_clean_log
[ "$(count_in_log 'class="error"')" -eq 0 ] || fail "error rows with the title music in place"
[ -s capture.wav ] || fail "no capture written"

stats=$(sox capture.wav -n remix 1 trim 1.0 1.0 stat 2>&1)
freq=$(awk '/Rough[ \t]+frequency/ {print $3}' <<<"$stats")
amp=$(awk '/Maximum amplitude/ {print $3}' <<<"$stats")
echo "title music in the capture: ${freq} Hz, peak ${amp}"
awk -v f="$freq" 'BEGIN { exit !(f > 508 && f < 538) }' || fail "expected the 523 Hz title tune, heard ${freq} Hz"
awk -v a="$amp" 'BEGIN { exit !(a > 0.3 && a < 0.6) }' || fail "title tune at peak ${amp}, made at 0.5"
echo "title_music passed"
