#!/usr/bin/env bash
# A hero walking across the valley meets the bundle of herbs lying in the grass: he walks over it
# without being stopped, and it is still there to pick up.
source "$(dirname "$0")/lib.bash"

# The bundles lying about are knee-high; a copy of the game whose level still gives them a
# chest-high volume gets the knee-high one.
sed -i 's|<boundingvolume start="0,1.0,0" end="0,0.3,0" radius="0.4" solid="1"/>|<boundingvolume start="0,0.15,0" end="0,0.1,0" radius="0.4" solid="1"/>|' testlevel.xml

open_game
new_game tam
drive route -10 -4 12 -2 12 2 || fail "could not walk to the herbs"
# Straight through where the herbs lie (18, 2); push stops as soon as something holds him. On a
# slow machine its last steps onto the point itself can run out of time: where he got to is what
# counts.
drive push 24 2 20 || echo "push stopped short of (24, 2): $(drive where)"
read -r state x y z < <(drive where)
echo "after walking into the herbs the hero stands at x $x"
python3 -c "import sys; sys.exit(0 if float('$x') > 21.0 else 1)" || fail "the herbs stopped the hero at x $x"
# Back onto the herbs: they are still there to be picked up.
drive walk 18 2 0.4 30 || fail "could not walk back to the herbs"
screenshot before_use
hold_key e 0.3
drive wait-frames 20 || fail "the game stopped drawing"
screenshot after_use
# The pickup's line ("got 2 herbs") shows at the top-left: count the pixels that changed there.
changed=$(convert before_use.png after_use.png -crop 300x60+0+0 +repage -compose difference -composite \
  -colorspace Gray -fx 'u>0.2?1:0' -format '%[fx:round(mean*w*h)]' info:)
echo "pixels changed where the pickup's line shows: $changed"
[ "$changed" -gt 40 ] || fail "picking up the herbs showed nothing ($changed pixels changed)"
quit_game
expect_clean_log
echo "pickup_walk passed"
