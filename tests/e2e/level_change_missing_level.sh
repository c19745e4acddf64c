#!/usr/bin/env bash
# A level change to a level that is not there, as a modder's typo makes it: the fade runs, the
# level that was running stays, the main menu opens with the reason, the saved game still names
# the level it came from, and the game quits cleanly from there.
source "$(dirname "$0")/lib.bash"

# A signpost by the hut whose first action sends the hero to a level file that does not exist.
portal='  <object name="signpost" type="prop" default_action="go" file="nowhere.xml" spawnpoint="gate">\
    <appearance type="static"/>\
    <physics position="-12,1.3,4" direction="0,0,1" up="0,1,0" radius="0.2"/>\
    <action name="go" on_set="swap_level()"/>\
  </object>'
sed -i "s#^</level>#$portal\n</level>#" testlevel.xml
grep -qF 'name="signpost"' testlevel.xml || fail "could not add the signpost to the level"

open_game
sleep 0.5
new_game anna
drive wait-state 5 60 || fail "the failed level change did not open the menu"
wait_for_log "The level nowhere.xml is missing." 10
sleep 1
screenshot menu
# The reason stands in the message strip over the panel: dark red letters on a light strip.
letters=$(menu_message_letters menu.png)
echo "message strip after the failed level change: $letters dark red pixels"
[ "$letters" -gt 150 ] || fail "the menu shows no reason for the failed level change ($letters dark red pixels)"
grep -qF "testlevel.xml" players.cfl || fail "the saved game lost its level"
grep -qF "nowhere.xml" players.cfl && fail "the saved game names the missing level"
grep -q "^Level testlevel.xml " "$MORROWGLEAM_DEBUG_LINES" || fail "the running level changed"

quit_game
expect_clean_log
grep -qF "Unable to change to the level nowhere.xml" morrowgleam.html || fail "no row for the refused level"
echo "level_change_missing_level passed"
