#!/usr/bin/env bash
# What the third-person camera shows a player: when the hero talks to the elder at the hut door
# the elder's face (his white beard and brows) is in the picture, not hidden behind the hero; and
# out in the valley the upper part of the picture is the night sky. Each look is measured in a
# screenshot.
source "$(dirname "$0")/lib.bash"

# The framing the shipped levels use: pivot at the hero's head, eye a little above and five
# units behind. A copy of the game that still carries the older, steeper values gets these.
sed -i 's/offset="0,0.6,0" position="0,2.2,6.2"/offset="0,0.5,0" position="0,0.9,5.2"/' testlevel.xml ruins.xml

# The game draws in the window's 800 x 600 pixels at the screen's top-left corner; the dialogue
# box covers the window from y 400 down, so the elder is looked for above it.
above_box=800x400+0+0
sky_band=800x110+0+0
# Pixels of the elder's beard colour: a warm light grey by day, which the valley's moonlight
# makes a light blue grey (blue well above green, green a little above red).
hair_mask() {
  convert "$1" -crop "$above_box" +repage \
    -fx 'r>0.42 && r<0.62 && (g-r)>0.03 && (g-r)<0.075 && (b-r)>0.13 && (b-r)<0.24 ? 1 : 0' "$2"
}
hair_pixels() { convert "$1" -format '%[fx:round(mean*w*h)]' info:; }
# Height in pixels of the smallest box around those pixels: his face spans brows to beard.
hair_height() { convert "$1" -trim -format '%h' info: 2>/dev/null || echo 0; }
# Share (percent) of the band that is night sky: dark, blue above red (the moon and the stars
# are few pixels of it).
sky_share() {
  convert "$1" -crop "$sky_band" +repage -fx '(r+g+b)/3<0.3 && (b-r)>0.04 ? 1 : 0' -format '%[fx:round(100*mean)]' info:
}

box=600x150+100+420
box_dark() {
  screenshot now
  [ "$(brightness now.png $box)" -lt $(($(brightness before.png $box) - 10)) ]
}
box_gone() {
  screenshot now
  [ "$(brightness now.png $box)" -ge $(($(brightness before.png $box) - 5)) ]
}

open_game
sleep 0.5
new_game ben
drive push -10 0.4 8 || fail "could not reach the elder"
drive wait-frames 10 || fail "the game stopped drawing"
screenshot before
hair_mask before.png before_hair.png
behind=$(hair_pixels before_hair.png)

hold_key e 0.3
eventually 10 box_dark || fail "no dialogue box over the level"
drive wait-frames 30 || fail "the game stopped drawing"
screenshot talking
hair_mask talking.png talking_hair.png
seen=$(hair_pixels talking_hair.png)
tall=$(hair_height talking_hair.png)
echo "elder's beard: $behind pixels before the talk, $seen pixels ($tall high) during it"
[ "$seen" -ge 600 ] || fail "the elder is hardly in the picture during his dialogue ($seen pixels)"
[ "$seen" -ge $((4 * behind)) ] || fail "the dialogue shows no more of the elder ($seen) than before it ($behind)"
[ "$tall" -ge 30 ] || fail "only a strip of the elder shows ($tall pixels high), not his face"

end_dialogue elder
eventually 10 box_gone || fail "the dialogue box stayed on screen after the dialogue ended"

# Out into the middle of the valley, looking along it to the east.
drive route -10 -4 4 -6 || fail "could not walk into the valley"
drive face 30 -8 || fail "could not turn the camera east"
drive wait-frames 10 || fail "the game stopped drawing"
screenshot valley
share=$(sky_share valley.png)
echo "night sky in the top band of the valley view: $share%"
[ "$share" -ge 30 ] || fail "the valley view shows little sky at the top ($share%)"

quit_game
expect_clean_log
echo "camera_framing passed"
