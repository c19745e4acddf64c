#!/usr/bin/env bash
# A modder's character whose feet sit higher in its MD3 files than the game expects: converted
# as it is, it floats above the ground; converted with drop_md3's "feet" height, it stands where
# the shipped character stands. A figure of the villager model is placed in view of the hero's
# first frame, through the door of the hut.
source "$(dirname "$0")/lib.bash"
game_src=$GAME_SRC
[[ $game_src = /* ]] || game_src=$OLDPWD/$game_src
DROPMD3=$game_src/../tools/dropmd3
[ -x "$DROPMD3" ] || fail "no dropmd3 next to the game directory"

# Moves every vertex and tag of an MD3 part up (MD3 z) by the given model units.
lift_md3() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, lift = sys.argv[1], float(sys.argv[2])
b = bytearray(open(path, 'rb').read())
frames, tags, surfaces = struct.unpack_from('<iii', b, 76)
ofs_tags, ofs_surfaces = struct.unpack_from('<ii', b, 96)
for t in range(frames * tags):
    at = ofs_tags + 112 * t + 64 + 8
    struct.pack_into('<f', b, at, struct.unpack_from('<f', b, at)[0] + lift)
base = ofs_surfaces
for s in range(surfaces):
    sframes, _, verts = struct.unpack_from('<iii', b, base + 72)
    ofs_xyz, ofs_end = struct.unpack_from('<ii', b, base + 100)
    for v in range(sframes * verts):
        at = base + ofs_xyz + 8 * v + 4
        struct.pack_into('<h', b, at, struct.unpack_from('<h', b, at)[0] + int(round(lift * 64)))
    base += ofs_end
open(path, 'wb').write(bytes(b))
PY
}

# A figure of the villager's model with nothing to say, standing where the hero's first frame
# sees it through the hut's door, in first person; the elder, who would start talking, waits at the far end of the
# valley. Without a position the figure is left out, for the picture of the ground alone.
place_figure() {
  cp "$game_src/testlevel.xml" testlevel.xml
  sed -i '/<object name="elder"/,/<\/physics>/s/position="[^"]*"/position="-40,1.3,-60"/' testlevel.xml
  # The hero looks out of the door with his own eyes, so nothing of him is in the way.
  sed -i '/<player spawnpoint="hut">/,/<\/player>/s/firstperson="0"/firstperson="1"/' testlevel.xml
  [ -n "$1" ] || return 0
  python3 - "$1" <<'PY'
import sys
figure = """  <object name="figure" type="character" race="human" class="villager" default_action="idle" fov="70">
    <appearance type="animated"><model file="models\\villager\\villager"/></appearance>
    <physics gravity="1" position="%s" direction="0,0,1" up="0,1,0">
      <boundingvolume start="0,0.35,0" end="0,-0.85,0" radius="0.4" solid="1"/>
    </physics>
    <action name="idle" on_set="set_animation_legs(LEGS_IDLE);set_animation_torso(TORSO_STAND);set_animation_type(loop);play_animation()"/>
  </object>
""" % sys.argv[1]
text = open("testlevel.xml").read()
at = text.rindex("</level>")
open("testlevel.xml", "w").write(text[:at] + figure + text[at:])
PY
}

# One run from the menu to the hero's first frame, shadows off so that only the figures differ
# between the pictures, with a screenshot of it as NAME.png.
look() {
  rm -f players.cfl
  open_game
  new_game "hero$1"
  xdotool type --window "$WINDOW_ID" '`'
  drive wait-frames 10 || fail "the console did not open"
  type_text "disable_shadows"
  hold_key Return 0.2
  xdotool type --window "$WINDOW_ID" '`'
  drive wait-frames 60 || fail "the game stopped drawing"
  screenshot "$1"
  quit_game
}

# The lowest row (from the top) at which NAME.png differs from the picture without the figure,
# in the figure's part of the screen.
lowest_row() {
  convert empty.png "$1.png" -crop "$FIGURE_BOX" +repage -compose difference -composite -colorspace Gray \
    -threshold 12% -format '%@' info: | sed 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\2 \4/' |
    awk -v top="${FIGURE_BOX##*+}" '{print top + $2 + $1 - 1}'
}

FIGURE_BOX=200x330+300+270
place_figure ""
look empty
place_figure "-10,1.3,-3.5"
look shipped
lift_md3 'models/villager/villager_lower.md3' 24
size=$("$DROPMD3" --measure 'models\villager' villager | tail -n 1)
# The shipped figures are modelled 32 units to the game's unit.
scaled=$(python3 -c "print($size / 32)")
"$DROPMD3" 'models\villager' villager "$scaled" 'models\villager\villager' >convert_floating.txt ||
  fail "the lifted character did not convert: $(cat convert_floating.txt)"
look floating
"$DROPMD3" 'models\villager' villager "$scaled" 'models\villager\villager' feet >convert_feet.txt ||
  fail "the lifted character did not convert with feet: $(cat convert_feet.txt)"
grep -q "raised by -0.75" convert_feet.txt || fail "the feet were not brought down by 24 units: $(cat convert_feet.txt)"
look standing
# The shipped figure's feet touch the ground at its lowest row; the lifted one hangs far above
# it, and the one converted with "feet" stands on it again.
ground=$(lowest_row shipped)
floating=$(lowest_row floating)
standing=$(lowest_row standing)
echo "lowest rows: shipped $ground, converted as it is $floating, converted with feet $standing"
[ "$ground" -gt 300 ] || fail "no figure found in the shipped picture (lowest row $ground)"
[ "$floating" -lt $((ground - 30)) ] || fail "the lifted figure does not float (rows $floating and $ground)"
[ "$standing" -ge $((ground - 4)) ] && [ "$standing" -le $((ground + 4)) ] ||
  fail "the figure converted with feet does not stand on the ground (rows $standing and $ground)"
echo "modder_character_feet passed"
